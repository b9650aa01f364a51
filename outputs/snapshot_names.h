// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace orlin {

// The picture of the window for a log: `image_folder` (a prefix, normally ending in "/")
// followed by the log's file name with its extension replaced by ".bmp", or ".bmp" appended to a
// name without one. Only the file name's own extension changes; nothing else in the path does.
[[nodiscard]] std::string PicturePath(const std::string& image_folder, const std::string& log_path);

// The converter's PNG beside the bitmap: the ".bmp" at the end replaced by ".png".
[[nodiscard]] std::string ConvertedPicturePath(const std::string& picture_path);

// What the PNG is made of: the window's background grey (this value for red, green and blue)
// becomes transparent, and at most this many colours remain.
inline constexpr int kTransparentGrey = 240;
inline constexpr int kConvertedColours = 256;

// The picture converter's program name and its arguments, one element each, so a path with
// blanks or shell characters stays a single argument: PNG output beside the input, the window's
// background grey as the transparent colour, 256 colours, quiet, and the bitmap deleted.
inline constexpr const char* kConverterProgram = "nconvert";
[[nodiscard]] std::vector<std::string> ConverterArguments(const std::string& picture_path);

}  // namespace orlin
