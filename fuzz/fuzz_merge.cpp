// SPDX-License-Identifier: MIT
// The merge of station logs cut at random from random frames. Each station misses some frames,
// has its clock off, writes some frames with a wrong count (a reception error), jitters, may
// split its lines over two logs, may have its log joined in the wrong order, and may hold bad
// lines that are skipped. The receptions of one frame always lie within the window of each
// other and frames of one uptime lie far apart, so what the merge must give is known: every
// frame heard (a wrongly received one is a frame of its own) exactly once, at its earliest
// reception, in time order; the conflicts of every uptime; what each station heard alone or
// with others. An input whose first byte is odd is instead a few logs of raw bytes, which must
// merge without a crash into lines of the logs in time order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/line_decoding.h"
#include "fuzz/fuzz_check.h"
#include "merging/frame_key.h"
#include "merging/station_merge.h"

namespace {

using orlin::CaptureTime;
using orlin::FirstField;
using orlin::MergeLogs;
using orlin::MergeOptions;
using orlin::MergeResult;
using orlin::StationLog;

constexpr std::int64_t kFirstTime = 1520078400;  // 2018-03-03 12:00:00
constexpr int kMaxFrames = 80;
constexpr int kMaxStations = 4;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  [[nodiscard]] bool empty() const { return at_ >= size_; }
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + std::min(at_, size_),
            size_ - std::min(at_, size_)};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Appended, not "s" + to_string(): GCC 12 warns wrongly of overlapping copies in the latter.
std::string Name(std::string_view prefix, std::size_t number) {
  std::string name(prefix);
  name += std::to_string(number);
  return name;
}

std::string TimeText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  static_cast<void>(std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d",
                                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                  parts.tm_hour, parts.tm_min, parts.tm_sec));
  return text;
}

// Frame `frame` of uptime `uptime` as received with `error` (0: right; else which count is
// wrong and how), with `tag` in the unused fields.
std::string FrameLine(std::int64_t time, int frame, int uptime, int error, int tag) {
  std::string line = TimeText(time);
  const auto field = [&line](std::string_view prefix, int value) {
    line.append(prefix).append(std::to_string(value));
  };
  field(",S", tag);
  field(",", tag * 3);
  field(",", uptime);
  field(",x", tag);
  for (int f = 5; f < orlin::kFieldsPerLine; ++f) {
    int value = (frame * 7 + f) % 4096;
    if (error != 0 && f == 5 + error % 43) {
      value += 1000 * (1 + error / 43);
    }
    field(",", value);
  }
  return line;
}

// Fields 3 and 5..47.
std::string KeyText(std::string_view line) {
  std::string key;
  std::size_t start = 0;
  for (int field = 0; field < orlin::kFieldsPerLine && start <= line.size(); ++field) {
    const std::size_t end = std::min(line.find(',', start), line.size());
    if (field == 3 || field >= 5) {
      key.append(line.substr(start, end - start)).push_back(',');
    }
    start = end + 1;
  }
  return key;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines.emplace_back(text.substr(start, end - start));
  }
  return lines;
}

MergeResult Merge(const std::vector<StationLog>& logs, std::int64_t window, std::string& out) {
  MergeOptions options;
  options.window_seconds = window;
  options.bad_lines = orlin::BadLines::kSkip;
  return MergeLogs(logs, options, [&out](std::string_view bytes) {
    out += bytes;
    return true;
  });
}

// Whatever the logs hold: lines of theirs, in time order.
void RawLogs(Bytes& bytes) {
  const std::int64_t window = bytes.Next() % 8;
  const std::string_view rest = bytes.Rest();
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t bar; texts.size() < 3 && (bar = rest.find('|', start)) != std::string_view::npos;
       start = bar + 1) {
    texts.emplace_back(rest.substr(start, bar - start));
  }
  texts.emplace_back(rest.substr(std::min(start, rest.size())));
  std::vector<StationLog> logs;
  std::set<std::string> given;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    logs.push_back({Name("s", i % 2), Name("log", i), texts[i]});
    for (std::string line : Lines(texts[i])) {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      given.insert(line);
    }
  }
  std::string out;
  if (!Merge(logs, window, out).ok()) {
    return;
  }
  std::int64_t before = 0;
  for (const std::string& line : Lines(out)) {
    FUZZ_CHECK(!line.empty() && line.back() == '\r');
    FUZZ_CHECK(given.count(line.substr(0, line.size() - 1)) == 1);
    const auto time = CaptureTime(FirstField(line));
    FUZZ_CHECK(time.has_value() && *time >= before);
    before = *time;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  if ((bytes.Next() & 1) != 0) {
    RawLogs(bytes);
    return 0;
  }
  const std::int64_t window = bytes.Next() % 40;
  const int stations = 1 + bytes.Next() % kMaxStations;
  // Each station's clock and jitter are within a quarter window, so that any two receptions of
  // a frame are at most a window apart.
  std::vector<std::int64_t> offsets;
  offsets.reserve(static_cast<std::size_t>(stations));
  for (int s = 0; s < stations; ++s) {
    offsets.push_back(window == 0 ? 0 : bytes.Next() % (window / 2 + 1) - window / 4);
  }
  struct Received {
    std::int64_t time;
    std::string line;
  };
  std::vector<std::vector<Received>> heard(static_cast<std::size_t>(stations));
  std::map<std::string, std::int64_t> earliest;      // by key
  std::map<std::string, std::set<int>> stations_of;  // by key
  std::vector<std::set<std::string>> keys_of_frame;  // by frame
  std::map<int, std::int64_t> last_of_uptime;
  std::int64_t time = kFirstTime;
  for (int frame = 0; frame < kMaxFrames && !bytes.empty(); ++frame) {
    time += bytes.Next() % 16;
    // Frames of one uptime are far apart, so they are never taken for one.
    const int uptime = bytes.Next() % 8;
    const auto last = last_of_uptime.find(uptime);
    if (last != last_of_uptime.end()) {
      time = std::max(time, last->second + 6 * window + 1);
    }
    last_of_uptime[uptime] = time;
    keys_of_frame.emplace_back();
    for (int s = 0; s < stations; ++s) {
      const std::uint8_t how = bytes.Next();
      if ((how & 3) == 0) {
        continue;  // missed
      }
      const int error = (how & 12) == 12 ? 1 + (how >> 4) : 0;
      const std::int64_t jitter = window < 4 ? 0 : (how >> 2) % (window / 4 + 1);
      const std::int64_t at = time + offsets[static_cast<std::size_t>(s)] + jitter;
      std::string line = FrameLine(at, frame, uptime, error, s);
      const std::string key = KeyText(line);
      const auto [it, added] = earliest.emplace(key, at);
      it->second = std::min(it->second, at);
      stations_of[key].insert(s);
      keys_of_frame.back().insert(key);
      heard[static_cast<std::size_t>(s)].push_back({at, std::move(line)});
    }
  }

  // Each station's lines in time order, then perhaps rotated (logs joined the wrong way round),
  // spread over two logs, and with a bad line in each.
  std::vector<std::string> texts;
  std::vector<StationLog> logs;
  std::vector<long> lines_of(static_cast<std::size_t>(stations), 0);
  for (int s = 0; s < stations; ++s) {
    auto& lines = heard[static_cast<std::size_t>(s)];
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Received& a, const Received& b) { return a.time < b.time; });
    const std::uint8_t how = bytes.Next();
    if (!lines.empty()) {
      std::rotate(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(how % lines.size()),
                  lines.end());
    }
    const bool two_logs = (how & 0x40) != 0;
    std::string text[2];
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string& into = text[two_logs ? i % 2 : 0];
      into += lines[i].line + ((how & 0x20) != 0 ? "\n" : "\r\n");
      if ((how & 0x80) != 0 && i == lines.size() / 2) {
        into += "20180303120000,short\r\n";
      }
    }
    lines_of[static_cast<std::size_t>(s)] = static_cast<long>(lines.size());
    texts.push_back(text[0]);
    texts.push_back(text[1]);
  }
  for (int s = 0; s < stations; ++s) {
    for (int i = 0; i < 2; ++i) {
      const std::size_t log = 2 * static_cast<std::size_t>(s) + static_cast<std::size_t>(i);
      logs.push_back({Name("station", static_cast<std::size_t>(s)), Name("log", log), texts[log]});
    }
  }

  std::string out;
  const MergeResult result = Merge(logs, window, out);
  FUZZ_CHECK(result.ok());
  std::set<std::string> written;
  std::int64_t before = 0;
  for (std::string line : Lines(out)) {
    FUZZ_CHECK(!line.empty() && line.back() == '\r');
    line.pop_back();
    const std::string key = KeyText(line);
    const auto at = CaptureTime(FirstField(line));
    FUZZ_CHECK(at.has_value() && *at >= before);
    before = *at;
    FUZZ_CHECK(written.insert(key).second);
    FUZZ_CHECK(earliest.count(key) == 1 && earliest[key] == *at);
  }
  FUZZ_CHECK(written.size() == earliest.size());

  long conflicts = 0;
  for (const auto& keys : keys_of_frame) {
    conflicts += static_cast<long>(keys.size() * (keys.size() - 1) / 2);
  }
  FUZZ_CHECK(result.report.total.conflicts == conflicts);
  FUZZ_CHECK(result.report.total.lines == static_cast<long>(written.size()));
  FUZZ_CHECK(result.report.stations.size() == static_cast<std::size_t>(stations));
  for (int s = 0; s < stations; ++s) {
    long only = 0;
    long shared = 0;
    for (const auto& [key, who] : stations_of) {
      if (who.count(s) == 1) {
        (who.size() == 1 ? only : shared) += 1;
      }
    }
    const auto& summary = result.report.stations[static_cast<std::size_t>(s)];
    FUZZ_CHECK(summary.lines == lines_of[static_cast<std::size_t>(s)]);
    FUZZ_CHECK(summary.only == only);
    FUZZ_CHECK(summary.shared == shared);
    FUZZ_CHECK(summary.offset.has_value() == (shared > 0));
  }
  return 0;
}
