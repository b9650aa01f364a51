// SPDX-License-Identifier: MIT
#include "outputs/snapshot_names.h"

#include <filesystem>

namespace orlin {

// filename() drops the folders, so only the name's own extension is replaced. The folder is joined
// as plain text with no separator added: "pics/" and "logs/a.txt" give "pics/a.bmp".
std::string PicturePath(const std::string& image_folder, const std::string& log_path) {
  const std::filesystem::path name = std::filesystem::path(log_path).filename();
  return image_folder + std::filesystem::path(name).replace_extension(".bmp").string();
}

std::string ConvertedPicturePath(const std::string& picture_path) {
  const std::string bmp = ".bmp";
  // Only an exact, lower-case ".bmp" is replaced; "a.BMP" becomes "a.BMP.png".
  if (picture_path.size() >= bmp.size() &&
      picture_path.compare(picture_path.size() - bmp.size(), bmp.size(), bmp) == 0) {
    return picture_path.substr(0, picture_path.size() - bmp.size()) + ".png";
  }
  return picture_path + ".png";
}

// The grey is given three times, once each for red, green and blue.
std::vector<std::string> ConverterArguments(const std::string& picture_path) {
  const std::string grey = std::to_string(kTransparentGrey);
  return {"-out",   "png", "-transpcolor", grey,
          grey,     grey,  "-colors",      std::to_string(kConvertedColours),
          "-quiet", "-D",  picture_path};
}

}  // namespace orlin
