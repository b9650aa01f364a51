// SPDX-License-Identifier: MIT
// Logs of several stations that heard the same spacecraft, merged into one log: each frame once,
// in time order, with what each station added. For orlin-rt-merge and the viewer's
// "Open Station Logs...".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/record_stream.h"

namespace orlin {

// One log and the station that wrote it; several logs may be of one station.
struct StationLog {
  std::string station;
  std::string path;  // names the log in messages; the file read unless `bytes` is given
  // The log's bytes in memory, which must outlive the merge (tests, fuzzing).
  std::optional<std::string_view> bytes;
};

struct MergeOptions {
  std::string program = "orlin-rt-merge";  // begins every message
  // Two lines whose channel fields are equal are receptions of one frame when their capture
  // times are at most this many seconds apart; two lines with one uptime and other fields this
  // close are a conflict. The frames held grow with it.
  std::int64_t window_seconds = 60;
  BadLines bad_lines = BadLines::kStop;
};

// What one station added, or, in MergeReport::total, the merged log.
struct StationSummary {
  std::string station;
  long lines = 0;   // lines read (the total: lines written)
  long only = 0;    // frames no other station heard
  long shared = 0;  // frames another station heard too
  // For each frame it heard, the frames of the same uptime with other values within the window
  // (the total: such pairs of frames).
  long conflicts = 0;
  // Median of its capture time less another station's for the same frame, over every shared
  // frame and every other station that heard it, in seconds; none without a shared frame. A
  // station whose clock is 5 s ahead of the others reads 5.
  std::optional<double> offset;
  long offset_frames = 0;  // the shared frames it rests on
};

struct MergeReport {
  std::vector<StationSummary> stations;  // in the order their first log was given
  StationSummary total;
};

struct MergeResult {
  MergeReport report;
  std::string error;  // empty when the merge is complete; else why it stopped, naming the file
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Merges `logs` into lines handed to `write`, each ended with CR LF (false stops the merge).
// Messages (bad lines, logs out of time order) go to `messages` when given, in the words of the
// other programs ("PROGRAM: PATH:LINE: ...").
//
// The logs are read side by side in time order, and only the frames of the last three windows
// are held, so memory follows the window and the number of logs, not their length. A log that
// goes back in time by more than the window is read once more for each such step (from the
// line that goes back), as if it were another log of the station, so its lines still meet the
// frames of their own time; a log that cannot be read twice (a pipe, a FIFO) has such a line
// merged where it is read, with a warning that it is out of time order.
[[nodiscard]] MergeResult MergeLogs(const std::vector<StationLog>& logs,
                                    const MergeOptions& options,
                                    const std::function<bool(std::string_view)>& write,
                                    std::ostream* messages = nullptr);

// The same into the file `output` ("-" for standard output), written through an AtomicFile:
// complete or not at all, and never over one of the logs.
[[nodiscard]] MergeResult MergeStationLogs(const std::vector<StationLog>& logs,
                                           const std::string& output, const MergeOptions& options,
                                           std::ostream* messages = nullptr);

// The station a log belongs to when none is named: the name of its folder.
[[nodiscard]] std::string StationOfPath(const std::string& path);

// Where the viewer puts the merge of logs beginning with `first`: beside it, "_merged" before
// its extension ("a/rt.log" gives "a/rt_merged.log").
[[nodiscard]] std::string MergedLogPath(const std::string& first);

}  // namespace orlin
