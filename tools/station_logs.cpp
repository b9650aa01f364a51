// SPDX-License-Identifier: MIT
#include "tools/station_logs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "outputs/atomic_file.h"

namespace orlin::genlog {

namespace {

constexpr int kFirstCountField = 5;
constexpr int kCountFields = 43;  // 5..47

// [0, n)
std::uint64_t Below(std::mt19937_64& random, std::uint64_t n) { return random() % n; }

double Uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

void PutDigits(char* at, long long value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Field 0 of `line` rewritten as `time`: YYYYMMDDHHMMSS.
void PutTime(std::string& line, std::size_t start, std::chrono::sys_seconds time) {
  // Flooring to whole days, rather than truncating, keeps the time of day between 0 and 86399
  // seconds even for a time before 1970. The digits overwrite the first 14 characters of the line
  // in place, so the copied line must already begin with a 14-character field 0.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time - day};
  char* p = line.data() + start;
  PutDigits(p, static_cast<int>(date.year()), 4);
  PutDigits(p + 4, static_cast<unsigned>(date.month()), 2);
  PutDigits(p + 6, static_cast<unsigned>(date.day()), 2);
  PutDigits(p + 8, clock.hours().count(), 2);
  PutDigits(p + 10, clock.minutes().count(), 2);
  PutDigits(p + 12, clock.seconds().count(), 2);
}

// One digit of one count of the line that starts at `start` in `out` changed to another.
void ChangeDigit(std::string& out, std::size_t start, std::mt19937_64& random) {
  // Each find steps past one comma, so after `field` steps `begin` is the first character of that
  // count field.
  const auto field = static_cast<int>(kFirstCountField + Below(random, kCountFields));
  std::size_t begin = start;
  for (int i = 0; i < field; ++i) {
    begin = out.find(',', begin) + 1;
  }
  std::size_t end = begin;
  // The field ends at its first non-digit, such as the next comma or the CR.
  while (end < out.size() && out[end] >= '0' && out[end] <= '9') {
    ++end;
  }
  // A field with no digits is left as it is, so this frame keeps all its digits.
  if (end == begin) {
    return;
  }
  char& digit = out[begin + Below(random, end - begin)];
  // Adding 1 plus a draw of 0..8 and taking the result mod 10 always gives a digit other than the
  // old one: '4' with a draw of 8 becomes (4 + 9) % 10 = 3.
  digit = static_cast<char>('0' + (digit - '0' + 1 + static_cast<int>(Below(random, 9))) % 10);
}

}  // namespace

std::string StationName(int station) { return "station" + std::to_string(station + 1); }

// The seed mixes the frames' seed with the station index, so each station differs from the others
// but repeats for the same options. Draws come in a fixed order: the clock offset first, then the
// damaged indices, then each frame's drop and digit draws.
StationCopy::StationCopy(const StationOptions& options, int station, std::int64_t frame_count)
    : drop_(options.drop),
      random_(options.frames.seed * 1000003 + static_cast<std::uint64_t>(station)) {
  if (options.clock_offset > 0) {
    // For example, clock_offset 3 gives a span of 7, a draw of 0..6, and an offset of -3..3.
    const auto span = static_cast<std::uint64_t>(options.clock_offset) * 2 + 1;
    clock_offset_ = static_cast<std::int64_t>(Below(random_, span)) - options.clock_offset;
  }
  std::set<std::int64_t> damaged;
  // The cap lets the loop end. The set ignores repeated draws, so the loop keeps drawing until it
  // holds that many distinct indices. When frame_count is 0, wanted is 0 and Below is never
  // called.
  const std::int64_t wanted = std::min(options.bit_errors, frame_count);
  while (static_cast<std::int64_t>(damaged.size()) < wanted) {
    damaged.insert(
        static_cast<std::int64_t>(Below(random_, static_cast<std::uint64_t>(frame_count))));
  }
  // The indices are stored largest first, so the next damaged index is at the back and Copy can
  // pop it as the indices rise.
  damaged_.assign(damaged.rbegin(), damaged.rend());
}

bool StationCopy::Copy(std::int64_t index, std::string_view line, std::chrono::sys_seconds time,
                       std::string& out) {
  // Copy must see every index in rising order, dropped frames included. An index that was skipped
  // would stay at the back and hold back all later damage.
  const bool damaged = !damaged_.empty() && damaged_.back() == index;
  if (damaged) {
    damaged_.pop_back();
  }
  // A damaged frame is always written, so that a station has exactly as many as asked for.
  if (!damaged && drop_ > 0 && Uniform(random_) < drop_) {
    return false;
  }
  // `out` may already hold earlier lines of the chunk, so `start` keeps PutTime and ChangeDigit on
  // this line alone.
  const std::size_t start = out.size();
  out.append(line);
  // Only the written time moves, not the generator's: with an offset of -2, a frame captured at
  // 12:00:00 is written as 11:59:58.
  PutTime(out, start, time + std::chrono::seconds{clock_offset_});
  if (damaged) {
    ChangeDigit(out, start, random_);
  }
  return true;
}

std::int64_t FrameCount(const GeneratorOptions& frames) {
  // In every other case the count comes from generating the whole log once, which takes as long as
  // writing it but holds only one line in memory.
  if (frames.lines > 0 && frames.days == 0) {
    return frames.lines;
  }
  LogGenerator generator(frames);
  std::string line;
  std::int64_t count = 0;
  while (generator.AppendLine(line)) {
    line.clear();
    ++count;
  }
  return count;
}

bool WriteStationLog(const StationOptions& options, int station, std::int64_t frame_count,
                     const std::function<bool(std::string_view)>& write) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  LogGenerator generator(options.frames);
  StationCopy copy(options, station, frame_count);
  std::string line;
  std::string chunk;
  // The extra 1024 bytes give room past the threshold for the line that crosses it.
  chunk.reserve(kChunk + 1024);
  // The index counts every generated line, missed ones included, so it matches the indices
  // StationCopy drew its damage from.
  for (std::int64_t index = 0; generator.AppendLine(line); ++index) {
    copy.Copy(index, line, generator.LastLineTime(), chunk);
    line.clear();
    if (chunk.size() >= kChunk) {
      if (!write(chunk)) {
        return false;
      }
      chunk.clear();
    }
  }
  // The remainder under 1 MiB goes last, and an empty remainder calls no write.
  return chunk.empty() || write(chunk);
}

std::optional<std::string> WriteStationLogs(const StationOptions& options,
                                            const std::string& folder) {
  // The count is computed once for all stations, since each spreads its damage over the same
  // frames; each station then regenerates the log from the same options.
  const std::int64_t frame_count = FrameCount(options.frames);
  for (int station = 0; station < options.stations; ++station) {
    const std::filesystem::path place = std::filesystem::path(folder) / StationName(station);
    std::error_code error;
    std::filesystem::create_directories(place, error);
    if (error) {
      return "cannot make the folder " + place.string() + ": " + error.message();
    }
    // Each station's log is committed before the next is begun, so a failure returns with the
    // earlier stations' logs written and the later ones not.
    AtomicFile file((place / kStationLogName).string());
    if (auto reason = file.Open()) {
      return reason;
    }
    // Commit names a failed write with its reason.
    static_cast<void>(
        WriteStationLog(options, station, frame_count,
                        [&file](std::string_view bytes) { return file.Write(bytes); }));
    if (auto reason = file.Commit()) {
      return reason;
    }
  }
  return std::nullopt;
}

}  // namespace orlin::genlog
