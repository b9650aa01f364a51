// SPDX-License-Identifier: MIT
// Synthetic real-time telemetry logs, for trying out the decoder and the viewer and for timing
// them, without a ground station's recordings.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orlin::genlog {

struct GeneratorOptions {
  std::uint64_t seed = 1;
  // lines == 0: `days` whole days of 4 to 6 passes each.
  // lines > 0 and days > 0: exactly `lines` lines, with as many passes a day as it takes to fill
  //   about `days` days (a large station network hears many more passes than one station).
  // lines > 0 and days == 0: exactly `lines` lines at 4 to 6 passes a day.
  int days = 2;
  std::int64_t lines = 0;
  std::chrono::year_month_day start{std::chrono::year{2018}, std::chrono::March,
                                    std::chrono::day{3}};
};

// "YYYY-MM-DD", a valid date of the years 1000..9999.
[[nodiscard]] std::optional<std::chrono::year_month_day> ParseDate(std::string_view text);

// Produces the log one line at a time, so a log of any length streams in constant memory. The
// output depends on the options alone: same options, same bytes. The generator draws from its own
// PRNG and computes its own sines, so a new standard library does not change a sample log. The
// log ends at the end of the year 9999 at the latest, where the 14-digit capture time runs out.
class LogGenerator {
 public:
  explicit LogGenerator(const GeneratorOptions& options);
  ~LogGenerator();
  LogGenerator(const LogGenerator&) = delete;
  LogGenerator& operator=(const LogGenerator&) = delete;

  // Appends the next line, CR LF included. Returns false, appending nothing, when the log is
  // complete.
  bool AppendLine(std::string& out);

  // The capture time of the line appended last, as its first field says; the first day's
  // midnight before the first line.
  [[nodiscard]] std::chrono::sys_seconds LastLineTime() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole log in memory.
[[nodiscard]] std::string GenerateLog(const GeneratorOptions& options);

// Streams the log to `write` in chunks of about 1 MiB; false as soon as `write` fails.
[[nodiscard]] bool WriteLog(const GeneratorOptions& options,
                            const std::function<bool(std::string_view)>& write);

}  // namespace orlin::genlog
