// SPDX-License-Identifier: MIT
#include "outputs/tlm_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "decoding/log_reader.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

const std::string kData = ORLIN_TEST_DATA_DIR;

TEST(FixStrLen, PadsButNeverCuts) {
  EXPECT_EQ(FixStrLen("OK", 5), "OK   ");
  EXPECT_EQ(FixStrLen("", 3), "   ");
  EXPECT_EQ(FixStrLen("exact", 5), "exact");
  EXPECT_EQ(FixStrLen("longer", 3), "longer");
}

TEST(TlmPath, ReplacesOnlyTheFileNamesExtension) {
  const struct {
    const char* log;
    const char* report;
  } cases[] = {
      {"/logs/telem.log", "/logs/telem.tlm"},
      {"/data.2018/telem.log", "/data.2018/telem.tlm"},
      {"./telem.log", "./telem.tlm"},
      {"telem.log", "telem.tlm"},
      {"/data.2018/telem", "/data.2018/telem.tlm"},
      {"/logs/archive.tar.log", "/logs/archive.tar.tlm"},
      {"/logs/.hidden", "/logs/.hidden.tlm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TlmPath(c.log), c.report) << c.log;
  }
}

// The report of record 2 of three_lines.log as the grid shows it, with an uptime too wide for
// its column and channel 35 taken from the all-zero record 1. To regenerate the golden file after a
// deliberate change, run this test with ORLIN_REGENERATE_GOLDEN=1 and read the diff before
// committing it.
TEST(BuildTlmReport, MatchesTheGoldenReportOfARecord) {
  class NoDays : public DaySink {
   public:
    void AddDay(const std::string& /*day*/) override {}
  } days;
  RecordTable table;
  ASSERT_FALSE(DecodeLogText(testing::ReadFile(kData + "/three_lines.log"), table, days));
  const TelemetryRecord& record = table.records[2];
  GridTexts grid;
  for (int c = 0; c < kChannelCount; ++c) {
    grid.captions[c] = ChannelTable[c].caption;
    grid.values[c] = ChannelValueText(c, record.Values[c], '.');
    grid.units[c] = ChannelTable[c].unit;
  }
  grid.values[0] = ChannelValueText(0, 123456789012.0, '.');
  grid.values[35] = ChannelValueText(35, table.records[1].Values[35], '.');
  grid.timestamp = record.Timestamp;

  const std::string report = BuildTlmReport(grid, "N0CALL");
  if (std::getenv("ORLIN_REGENERATE_GOLDEN") != nullptr) {
    std::ofstream(kData + "/three_lines_record2.tlm", std::ios::binary) << report;
  }
  EXPECT_EQ(report, testing::ReadFile(kData + "/three_lines_record2.tlm"));

  // The lines the eye checks first.
  EXPECT_EQ(report.substr(0, 23), "ORLIN Telemetry Decoder");
  EXPECT_NE(report.find("\r\n" + std::string(52, '=') + "\r\n2018-03-04 23:59:59\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("\r\nUptime                   123456789012" + std::string(10, ' ') +
                        " |  Batt A Volts"),
            std::string::npos);
  EXPECT_NE(report.find(
                "\r\nExp 1 Failure            FAIL                 |  Exp 2 Failure            OK"),
            std::string::npos);
  EXPECT_NE(report.find("RX Antenna               STOWED               |  TX Antenna"
                        "               DEPLOYED          \r\n"),
            std::string::npos);

  // The banner carries the station's call sign; nothing else changes.
  const std::string signed_report = BuildTlmReport(grid, "DL1ABC/P");
  EXPECT_EQ(signed_report.substr(0, signed_report.find("\r\n")),
            "ORLIN Telemetry Decoder   decoded by DL1ABC/P");
  EXPECT_EQ(signed_report.substr(signed_report.find("\r\n")), report.substr(report.find("\r\n")));
}

}  // namespace
}  // namespace orlin
