// SPDX-License-Identifier: MIT
#include "outputs/csv_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "decoding/line_decoding.h"
#include "decoding/log_reader.h"
#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using testing::ReadFile;
using testing::TempDir;

class NoDays : public DaySink {
 public:
  void AddDay(const std::string& /*day*/) override {}
};

RecordTable Decode(const std::string& text) {
  RecordTable table;
  NoDays days;
  EXPECT_FALSE(DecodeLogText(text, table, days).has_value());
  return table;
}

const std::string kData = ORLIN_TEST_DATA_DIR;

// three_lines.csv is the export of three_lines.log: typical counts, sensor-off zeros, and odd
// field texts. To regenerate it after a deliberate change, run this test with
// ORLIN_REGENERATE_GOLDEN=1 and read the diff line by line before committing it.
TEST(WriteCsvFile, MatchesTheGoldenExportOfAThreeLineLog) {
  const RecordTable table = Decode(ReadFile(kData + "/three_lines.log"));
  ASSERT_EQ(table.RecordCount, 3);
  TempDir dir;
  const std::string path = dir.Path(kCsvFileName);
  ASSERT_FALSE(WriteCsvFile(path, table, '.').has_value());
  if (std::getenv("ORLIN_REGENERATE_GOLDEN") != nullptr) {
    std::filesystem::copy_file(path, kData + "/three_lines.csv",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string csv = ReadFile(path);
  EXPECT_EQ(csv, ReadFile(kData + "/three_lines.csv"));
  EXPECT_EQ(csv.substr(0, 36), "UTC;Uptime;Batt A Volts;Batt B Volts");
  EXPECT_EQ(csv.find("\r\n2018-03-03 12:00:00;4711.00;"), CsvFormatter::Header().size() - 2);
}

TEST(WriteCsvFile, WritesTheHeaderAloneWhenNothingIsLoaded) {
  RecordTable table = Decode(testing::LogText(4));
  table.RecordCount = 0;
  TempDir dir;
  ASSERT_FALSE(WriteCsvFile(dir.Path("out.csv"), table, '.').has_value());
  const std::string csv = ReadFile(dir.Path("out.csv"));
  EXPECT_EQ(csv, CsvFormatter::Header());
  EXPECT_EQ(csv.substr(csv.size() - 24), "RX Antenna;TX Antenna;\r\n");
}

TEST(WriteCsvFile, UsesTheLocalesSeparatorInsideValuesOnly) {
  const RecordTable table = Decode(testing::LogText(1));
  TempDir dir;
  ASSERT_FALSE(WriteCsvFile(dir.Path("out.csv"), table, ',').has_value());
  const std::string csv = ReadFile(dir.Path("out.csv"));
  EXPECT_NE(csv.find(";103,00;"), std::string::npos);
  EXPECT_EQ(csv.find('.'), std::string::npos);
}

TEST(WriteCsvFile, AFailedExportKeepsThePreviousFileAndNamesThePath) {
  const RecordTable table = Decode(testing::LogText(2));
  TempDir dir;
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directory(dir.Path("taken.csv"));
  const auto error = WriteCsvFile(dir.Path("taken.csv"), table, '.');
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(dir.Path("taken.csv")), std::string::npos) << *error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("taken.csv")));
  EXPECT_EQ(dir.FileCount(), 1u) << "the temporary file is removed";

  const auto missing = WriteCsvFile(dir.Path("no/such/folder.csv"), table, '.');
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("no/such/folder.csv"), std::string::npos);
}

TEST(CsvFormatter, CachedTextsEqualFreshlyFormattedOnes) {
  const std::string text = ReadFile(kData + "/three_lines.log") + testing::LogText(50);
  NoDays days;
  CsvFormatter cached(',');
  CsvFormatter fresh(',');
  std::size_t pos = 0;
  for (std::size_t lf; (lf = text.find('\n', pos)) != std::string::npos; pos = lf + 1) {
    TelemetryRecord record;
    RawCounts counts{};
    int fields = 0;
    ASSERT_TRUE(DecodeLine(std::string_view(text).substr(pos, lf - pos), record, fields, &counts));
    std::string a;
    std::string b;
    cached.AppendRecord(a, record, &counts);
    cached.AppendRecord(a, record, &counts);  // the second time from the cache
    fresh.AppendRecord(b, record);
    fresh.AppendRecord(b, record);
    EXPECT_EQ(a, b);
  }
}

// The shared table holds a text for every tabulated count of every conversion: each must be the
// one the value is formatted to, with either separator, also where a text is too long to keep.
TEST(CsvFormatter, EveryTabulatedCountReadsAsItsFormattedValue) {
  for (const char separator : {'.', ','}) {
    CsvFormatter tabulated(separator);
    CsvFormatter fresh(separator);
    for (int count = 0; count < kTabulatedRawLimit; ++count) {
      TelemetryRecord record;
      record.Timestamp = "2018-03-03 12:00:00";
      RawCounts counts{};
      for (int channel = 0; channel < kChannelCount; ++channel) {
        record.Values[static_cast<std::size_t>(channel)] =
            ConvertCount(ChannelTable[channel].conversion, count);
        counts[static_cast<std::size_t>(channel)] = static_cast<std::int16_t>(count);
      }
      std::string a;
      std::string b;
      tabulated.AppendRecord(a, record, &counts);
      fresh.AppendRecord(b, record);
      ASSERT_EQ(a, b) << "count " << count << ", separator " << separator;
    }
  }
}

}  // namespace
}  // namespace orlin
