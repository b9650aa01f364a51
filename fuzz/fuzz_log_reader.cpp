// SPDX-License-Identifier: MIT
// The log reader on arbitrary bytes: whatever a file holds, DecodeLogText must keep its promises
// about the record count, the error it reports, the slots it leaves alone and the days it passes.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "decoding/line_decoding.h"
#include "decoding/log_reader.h"

namespace {

using orlin::kRecordSlots;
using orlin::RecordTable;
using orlin::TelemetryRecord;

class CollectedDays : public orlin::DaySink {
 public:
  void AddDay(const std::string& day) override { days.insert(day); }
  std::set<std::string> days;
};

// What every slot holds before a run: no line can decode to it (a timestamp is never this long).
void FillMarker(TelemetryRecord& record) {
  record.Values.fill(-1234.5);
  record.Timestamp.assign("marker: never written by the reader");
}

bool HoldsMarker(const TelemetryRecord& record) {
  TelemetryRecord marker;
  FillMarker(marker);
  return record.Values == marker.Values && record.Timestamp == marker.Timestamp;
}

// One table for the whole run: filling 10001 slots for every input would slow the fuzzer down
// a hundredfold. Each run restores the slots it let the reader write.
RecordTable& MarkedTable() {
  static RecordTable table = [] {
    RecordTable made;
    std::for_each(made.records.begin(), made.records.end(), FillMarker);
    return made;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;  // the LF-terminated lines, without their LF
  for (std::size_t pos = 0, lf; (lf = text.find('\n', pos)) != std::string_view::npos;
       pos = lf + 1) {
    lines.push_back(text.substr(pos, lf - pos));
  }
  const long lf_count = static_cast<long>(lines.size());

  RecordTable& table = MarkedTable();
  table.RecordCount = -7;  // the reader must set it whatever it held
  CollectedDays sink;
  const auto error = orlin::DecodeLogText(text, table, sink);

  const int count = table.RecordCount;
  FUZZ_CHECK(count >= 0 && count <= kRecordSlots);
  FUZZ_CHECK(count <= lf_count);
  if (!error) {
    FUZZ_CHECK(count == lf_count);
  } else {
    FUZZ_CHECK(error->line == count + 1);
    const int number = static_cast<int>(error->number);
    FUZZ_CHECK(number >= static_cast<int>(orlin::LoadErrorNumber::kUnreadable) &&
               number <= static_cast<int>(orlin::LoadErrorNumber::kRefreshFailed));
    FUZZ_CHECK(!error->description.empty());
  }

  std::set<std::string> days_read;
  for (int i = 0; i < count; ++i) {
    const std::string_view field0 = orlin::FirstField(lines[static_cast<std::size_t>(i)]);
    const std::string& stamp = table.records[static_cast<std::size_t>(i)].Timestamp;
    if (field0.size() >= 14) {
      FUZZ_CHECK(stamp.size() == 19);
      // YYYY-MM-DD HH:MM:SS takes the 14 characters in order, one separator between pairs.
      static constexpr int kFrom[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
      for (int c = 0; c < 14; ++c) {
        FUZZ_CHECK(stamp[static_cast<std::size_t>(kFrom[c])] ==
                   field0[static_cast<std::size_t>(c)]);
      }
    }
    days_read.insert(orlin::DayKey(field0));
  }
  // The sink hears of every day of the lines read and of no other.
  FUZZ_CHECK(sink.days == days_read);

  // Slots from the count up keep the marker. The reader reaches slots only by line index, so
  // past the last line only the table's final slot is checked, as a guard against stray writes.
  const int reachable = static_cast<int>(std::min<long>(lf_count + 1, kRecordSlots));
  for (int i = count; i < reachable; ++i) {
    FUZZ_CHECK(HoldsMarker(table.records[static_cast<std::size_t>(i)]));
  }
  FUZZ_CHECK(count == kRecordSlots || HoldsMarker(table.records.back()));

  for (int i = 0; i < count; ++i) {
    FillMarker(table.records[static_cast<std::size_t>(i)]);
  }
  return 0;
}
