// SPDX-License-Identifier: MIT
#include "outputs/snapshot_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orlin {
namespace {

// Only the log's base name is used, with any extension dropped. The folder is a raw prefix, so
// "/pics/snap_" adds "snap_" to the name. The converted path swaps .bmp for .png.
TEST(PicturePath, IsTheFoldersPrefixAndTheLogsNameWithABitmapExtension) {
  const struct {
    const char* folder;
    const char* log;
    const char* picture;
    const char* png;
  } cases[] = {
      {"/app/", "/data/Orlinrttelemetry.log", "/app/Orlinrttelemetry.bmp",
       "/app/Orlinrttelemetry.png"},
      {"/pics/", "/data/catalog.log", "/pics/catalog.bmp", "/pics/catalog.png"},
      {"/pics/", "/data/telem.txt", "/pics/telem.bmp", "/pics/telem.png"},
      {"/pics/", "/data/telem", "/pics/telem.bmp", "/pics/telem.png"},
      {"/catalogs/bmp files/", "/logs.kss/log.log", "/catalogs/bmp files/log.bmp",
       "/catalogs/bmp files/log.png"},
      {"/pics/snap_", "/data/t.log", "/pics/snap_t.bmp", "/pics/snap_t.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PicturePath(c.folder, c.log), c.picture);
    EXPECT_EQ(ConvertedPicturePath(c.picture), c.png);
  }
}

// The path holds spaces, shell syntax and a semicolon. It must still come out as the final single
// argument, unchanged, after the fixed converter options.
TEST(ConverterArguments, KeepThePathOneArgumentWhateverItHolds) {
  const std::string path = "/my pics/$(rm -rf ~); x.bmp";
  EXPECT_THAT(ConverterArguments(path),
              ::testing::ElementsAre("-out", "png", "-transpcolor", "240", "240", "240", "-colors",
                                     "256", "-quiet", "-D", path));
}

}  // namespace
}  // namespace orlin
