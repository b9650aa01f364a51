// SPDX-License-Identifier: MIT
#include "decoding/limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "decoding/telemetry_record.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::TempDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value's state under the file's limits: "green", "yellow", "red", "none" for a NaN and
// "unlimited" when the file gave the channel no limits.
std::string StateText(const LimitsFile& file, int channel, double value) {
  // Scans the parsed channels for the first entry with this channel number. A channel the file
  // never named reads "unlimited". An empty optional from StateOf, which the NaN case produces,
  // reads "none".
  for (const ChannelLimits& limits : file.limits.channels) {
    if (limits.channel == channel) {
      const std::optional<LimitState> state = limits.StateOf(value);
      return state ? std::string(LimitStateText(*state)) : "none";
    }
  }
  return "unlimited";
}

struct LimitCase {
  const char* name;
  std::string text;  // of the file limits.ini
  int channel;
  double value;
  std::string state;
  // Defaults to empty, so any case that lists no messages requires the parse to report none.
  std::vector<std::string> messages{};
};

// Channel 1's four limits are RED_LOW 6, YELLOW_LOW 7, YELLOW_HIGH 8.5 and RED_HIGH 9. The cases
// show that each low limit belongs to the better side (6 is yellow, 7 is green). Each high limit
// also belongs to the better side (8.5 is green, 9 is yellow), and only values strictly beyond a
// limit move out.
const std::string kVolts = "Batt A Volts = 6, 7, 8.5, 9\n";

// Traces from the table: with YELLOW_HIGH -90 alone, -1e300 is green and -89 is yellow. With
// limits 5, 5, 10, 10, 4.99 is red and 10 is green. For "0, , , 0", a count of 2 is red. "2,5"
// counts as two fields, giving 5. When a channel appears twice, its first line's RED_LOW 6 stays,
// so 5 is red.
const LimitCase kLimitCases[] = {
    {"below red", kVolts, 1, 5.99, "red"},
    {"equal to red low", kVolts, 1, 6, "yellow"},
    {"between red and yellow", kVolts, 1, 6.5, "yellow"},
    {"equal to yellow low", kVolts, 1, 7, "green"},
    {"between the yellows", kVolts, 1, 8, "green"},
    {"equal to yellow high", kVolts, 1, 8.5, "green"},
    {"above yellow high", kVolts, 1, 8.51, "yellow"},
    {"equal to red high", kVolts, 1, 9, "yellow"},
    {"above red high", kVolts, 1, 9.01, "red"},
    {"an infinity is outside", kVolts, 1, std::numeric_limits<double>::infinity(), "red"},
    {"NaN has no state", kVolts, 1, kNaN, "none"},
    {"an empty side has no limit", "RSSI = , , -90,\n", 26, -1e300, "green"},
    {"the other side of it has", "RSSI = , , -90,\n", 26, -89, "yellow"},
    {"yellow equal to red: below is red", "2 = 5, 5, 10, 10\n", 2, 4.99, "red"},
    {"yellow equal to red: on it is green", "2 = 5, 5, 10, 10\n", 2, 10, "green"},
    {"a channel by number", "43 = , 1, ,\n", 43, 0, "yellow"},
    {"by caption, a flag's count", "Exp 1 Failure = 0, , , 0\n", 34, 2, "red"},
    {"blanks, tabs, CR LF, a byte order mark and a plus sign",
     "\xEF\xBB\xBF  Batt A Volts\t=\t+6 ,7,\t8.5 ,  9  \r\n", 1, 6.5, "yellow"},
    {"comments and blank lines",
     "# Batt A Volts = 1, 2, 3, 4\n\n   \nBatt A Volts = 6, 7, 8.5, 9  # the usual\n#\n", 1, 6.5,
     "yellow"},
    {"all sides empty: no limits", "Batt A Volts = , , ,\n", 1, -5, "unlimited"},
    {"exponents and a decimal point", "1 = -1e1, .5, 5., 1E2\n", 1, 0.4, "yellow"},
    {"a bad line is named and ignored, the others apply",
     "RSSI = , , -90,\nBatt A Volts = 6, 7, x, 9\n",
     1,
     5,
     "unlimited",
     {"limits.ini:2: \"x\" is not a number"}},
    {"an unknown caption",
     "Batt D Volts = 1, 2, 3, 4\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: unknown channel \"Batt D Volts\""}},
    {"a caption in other letters is unknown",
     "batt a volts = 1, 2, 3, 4\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: unknown channel \"batt a volts\""}},
    {"a number past the last channel",
     "44 = 1, 2, 3, 4\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: unknown channel \"44\""}},
    {"no equals sign",
     "\n# x\nBatt A Volts 1, 2, 3, 4\n",
     1,
     5,
     "unlimited",
     {"limits.ini:3: expected CHANNEL = RED_LOW, YELLOW_LOW, YELLOW_HIGH, RED_HIGH"}},
    {"three limits",
     "1 = 1, 2, 3\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: expected 4 limits separated by commas, not 3"}},
    {"five limits",
     "1 = 1, 2, 3, 4, 5\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: expected 4 limits separated by commas, not 5"}},
    {"a decimal comma",
     "1 = 1, 2,5, 3, 4\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: expected 4 limits separated by commas, not 5"}},
    {"limits that decrease",
     "1 = 6, , 9, 8.5\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: the limits must not decrease from RED_LOW to RED_HIGH"}},
    {"not finite",
     "1 = nan, , , inf\n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: \"nan\" is not a number"}},
    {"trailing text after a number",
     "1 = 6 V, , , \n",
     1,
     5,
     "unlimited",
     {"limits.ini:1: \"6 V\" is not a number"}},
    {"a second line of a channel: the first stays",
     "1 = 6, , ,\nBatt A Volts = 0, , ,\n",
     1,
     5,
     "red",
     {"limits.ini:2: \"Batt A Volts\" already has its limits on line 1"}},
};

class LimitRules : public ::testing::TestWithParam<LimitCase> {};

// Every case is parsed under the name "limits.ini", which is why the expected messages start
// "limits.ini:N:". Bad lines only ever add messages: file.error must stay unset, and the remaining
// lines still apply.
TEST_P(LimitRules, ReadTheFileAndGiveTheState) {
  const LimitCase& c = GetParam();
  const LimitsFile file = ParseLimits(c.text, "limits.ini");
  EXPECT_EQ(StateText(file, c.channel, c.value), c.state);
  EXPECT_EQ(file.messages, c.messages);
  EXPECT_FALSE(file.error);
}

// gtest names allow only letters, digits and underscores, so every other byte becomes '_'. The
// byte is cast to unsigned char because passing a negative char to isalnum is undefined.
INSTANTIATE_TEST_SUITE_P(Cases, LimitRules, ::testing::ValuesIn(kLimitCases), [](const auto& test) {
  std::string name;
  for (const char* c = test.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
});

TEST(ParseLimits, KeepsChannelOrderAndCountsTheBadLinesItDoesNotName) {
  // The file lists channel 43 before channel 0, and there are three more bad lines than can be
  // named one by one.
  std::string text = "43 = , 1, ,\n0 = 1, , ,\n";
  for (std::size_t i = 0; i < kMaxLimitsMessages + 3; ++i) {
    text += "bad\n";
  }
  const LimitsFile file = ParseLimits(text, "l.ini");
  ASSERT_EQ(file.limits.channels.size(), 2U);
  // The parsed channels come out sorted by channel number, not in file order.
  EXPECT_EQ(file.limits.channels[0].channel, 0);
  EXPECT_EQ(file.limits.channels[1].channel, 43);
  // The first kMaxLimitsMessages bad lines are named. The three left over are folded into one
  // closing count, giving kMaxLimitsMessages + 1 messages in total.
  ASSERT_EQ(file.messages.size(), kMaxLimitsMessages + 1);
  EXPECT_EQ(file.messages.back(), "l.ini: 3 more bad lines");
}

// The shipped file marks what every flag and antenna shows, and nothing else.
TEST(ShippedLimits, MarkAFailingFlagRedAndAStowedAntennaYellow) {
  const LimitsFile file = ReadLimitsFile(ORLIN_SHIPPED_LIMITS);
  ASSERT_FALSE(file.error) << *file.error;
  EXPECT_THAT(file.messages, IsEmpty());
  // The shipped file limits exactly ten channels.
  ASSERT_EQ(file.limits.channels.size(), 10U);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The expected state comes from each channel's own display text. A FAIL/OK channel is red when
    // it reads FAIL, and a deployed/stowed channel is yellow when it reads STOWED. Every channel
    // with any other display rule must have no limits at all.
    const DisplayRule rule = ChannelTable[static_cast<std::size_t>(channel)].display;
    // Counts 0, 1, 2 and 4095 cover both words of each status channel and counts beyond one.
    for (const double count : {0.0, 1.0, 2.0, 4095.0}) {
      std::string expected = "unlimited";
      if (rule == DisplayRule::kFailOk) {
        expected = ChannelValueText(channel, count, '.') == "FAIL" ? "red" : "green";
      } else if (rule == DisplayRule::kDeployedStowed) {
        expected = ChannelValueText(channel, count, '.') == "STOWED" ? "yellow" : "green";
      }
      EXPECT_EQ(StateText(file, channel, count), expected) << channel << " at " << count;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Finding the file

TEST(FindLimits, TakesTheFirstPlaceThatHasAFile) {
  const struct {
    const char* name;
    bool in_program;
    bool in_config;
    bool shared;
    std::string found;  // the folder whose file is taken: "bin", "config", "share" or ""
  } cases[] = {
      {"the program's folder first", true, true, true, "bin"},
      {"then the user's", false, true, true, "config"},
      {"then the shipped one", false, false, true, "share"},
      {"else none", false, false, false, ""},
  };
  for (const auto& c : cases) {
    TempDir root;
    const std::string bin = root.Path("bin");
    const std::string config = root.Path("config");
    // The shipped folder sits under share, in a subfolder named for the program. LimitsSearchPaths
    // is only given bin and config, so it must find this folder from them.
    const std::string share = root.Path("share/orlin-rt-telemetry-decoder");
    for (const std::string& folder : {bin, config, share}) {
      std::filesystem::create_directories(folder);
    }
    // Each file gives channel 1 another red low, so the limits show which one was read.
    const auto write = [](const std::string& folder, const char* red_low) {
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before FindLimits reads it.
      std::ofstream(folder + "/limits.ini") << "1 = " << red_low << ", , ,\n";
    };
    if (c.in_program) {
      write(bin, "1");
    }
    if (c.in_config) {
      write(config, "2");
    }
    if (c.shared) {
      write(share, "3");
    }
    // Each file sets channel 1's RED_LOW to 1, 2 or 3, so the single parsed value shows which
    // folder won.
    const LimitsFile file = FindLimits(LimitsSearchPaths(bin, config));
    EXPECT_THAT(file.messages, IsEmpty()) << c.name;
    EXPECT_FALSE(file.error) << c.name;
    if (c.found.empty()) {
      // Finding no file at all is no error: the path is empty, no messages are given and no limits
      // are set.
      EXPECT_EQ(file.path, "") << c.name;
      EXPECT_TRUE(file.limits.empty()) << c.name;
      continue;
    }
    // weakly_canonical resolves any ".." or links in the found path, so it can be compared with
    // the plain TempDir path.
    EXPECT_EQ(std::filesystem::weakly_canonical(file.path).string(),
              root.Path(c.found == "share" ? "share/orlin-rt-telemetry-decoder/limits.ini"
                                           : c.found + "/limits.ini"))
        << c.name;
    ASSERT_EQ(file.limits.channels.size(), 1U) << c.name;
    EXPECT_EQ(file.limits.channels[0].red_low, c.found == "bin"      ? 1
                                               : c.found == "config" ? 2
                                                                     : 3)
        << c.name;
  }
}

TEST(FindLimits, NamesAPlaceItCannotReadAndGoesOn) {
  TempDir root;
  // Making a directory named limits.ini gives the first candidate a name that cannot be read as a
  // file.
  std::filesystem::create_directories(root.Path("bin/limits.ini"));  // a folder of that name
  std::filesystem::create_directories(root.Path("config"));
  root.Write("config/limits.ini", "1 = 1, , ,\n");
  const LimitsFile file = FindLimits(LimitsSearchPaths(root.Path("bin"), root.Path("config")));
  EXPECT_EQ(file.path, root.Path("config/limits.ini"));
  EXPECT_EQ(file.limits.channels.size(), 1U);
  // The unreadable candidate becomes a message, not an error, and the search continues to the
  // config folder.
  EXPECT_THAT(file.messages,
              ElementsAre(root.Path("bin/limits.ini") + ": cannot read: not a regular file"));
  // No program folder known: the working directory's limits.ini is no candidate.
  EXPECT_THAT(LimitsSearchPaths("", "/c"), ElementsAre("/c/limits.ini"));
}

TEST(ReadLimitsFile, RefusesWhatIsNoLimitsFile) {
  TempDir dir;
  // One byte over kMaxLimitsFileBytes; the second check shows the limit itself is still accepted.
  const std::string large = dir.Write("large.ini", std::string(kMaxLimitsFileBytes + 1, '#'));
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.Path("missing.ini"), ": cannot read: No such file or directory"},
      {dir.Path(""), ": cannot read: it is a folder"},
      {large, ": cannot read: larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    const LimitsFile file = ReadLimitsFile(c.path);
    ASSERT_TRUE(file.error) << c.path;
    EXPECT_THAT(*file.error, HasSubstr(c.path + c.error));
    // A file that cannot be read yields no limits at all.
    EXPECT_TRUE(file.limits.empty());
  }
  // A limits file of exactly the largest size is read.
  const std::string full = dir.Write("full.ini", std::string(kMaxLimitsFileBytes, '#'));
  EXPECT_FALSE(ReadLimitsFile(full).error);
}

}  // namespace
}  // namespace orlin
