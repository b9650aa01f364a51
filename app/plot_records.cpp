// SPDX-License-Identifier: MIT
#include "app/plot_records.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "decoding/line_decoding.h"
#include "decoding/passes.h"

namespace orlin {

std::optional<double> PlotTimeSeconds(std::string_view text) {
  std::string timestamp(text);
  // A 14-character text must be all digits, else nullopt; text of any other length goes to
  // TimestampSeconds unchanged, which alone decides whether it reads.
  if (text.size() == 14) {
    for (const char c : text) {
      if (c < '0' || c > '9') {
        return std::nullopt;
      }
    }
    timestamp = MakeTimestamp(text);
  }
  const std::optional<std::int64_t> seconds = TimestampSeconds(timestamp);
  if (!seconds) {
    return std::nullopt;
  }
  return static_cast<double>(*seconds);
}

PlotRecords::PlotRecords(std::vector<int> channels, PlotKeys keys, std::optional<double> from,
                         std::optional<double> to)
    : channels_(std::move(channels)),
      keys_(keys),
      from_(from),
      to_(to),
      bins_(static_cast<int>(channels_.size()), kBins, keys == PlotKeys::kRecords) {}

bool PlotRecords::Add(const TelemetryRecord& record, const RawCounts& /*counts*/, long /*number*/) {
  double time = std::numeric_limits<double>::quiet_NaN();
  if (const std::optional<std::int64_t> seconds = TimestampSeconds(record.Timestamp)) {
    time = static_cast<double>(*seconds);
  }
  // A record whose time cannot be read has NaN, which fails both comparisons, so it is passed over
  // whenever --from or --to is given; returning true keeps the stream reading.
  if ((from_ && !(time >= *from_)) || (to_ && !(time <= *to_))) {
    return true;
  }
  std::array<double, kChannelCount> values{};
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    values[i] = record.Values[static_cast<std::size_t>(channels_[i])];
  }
  // On the record axis x is the record's index (0, 1, 2…), otherwise its time in seconds.
  const double x = keys_ == PlotKeys::kRecords ? static_cast<double>(count_) : time;
  bins_.Add(x, values.data(), record.Timestamp);
  // The segment count is taken before Add: if Add opens a new segment, this record begins a new
  // pass rather than extending the last one.
  const std::size_t passes = segmenter_.Segments().size();
  segmenter_.Add(static_cast<int>(std::min<long>(count_, std::numeric_limits<int>::max())), time);
  // A record without a time neither starts nor extends a pass.
  if (!std::isnan(time)) {
    if (segmenter_.Segments().size() != passes || passes_.empty()) {
      passes_.push_back({time, time});
    } else {
      passes_.back().end = time;
    }
  }
  if (count_ == 0) {
    first_timestamp_ = record.Timestamp;
  }
  last_timestamp_ = record.Timestamp;
  ++count_;
  return true;
}

void PlotRecords::FitBinsTo(int columns) {
  // While every record still has a bin of its own on the record axis, the bins are kept as they
  // are; otherwise, for example, 750 columns coarsen them to 1500.
  if (keys_ != PlotKeys::kRecords || bins_.BinWidth() > 1) {
    bins_.CoarsenTo(2 * columns);
  }
}

std::string PlotRecords::TimeSpan() const {
  std::string text = "time span: ";
  // With no records plotted the text stays "time span: " with nothing after it.
  if (count_ > 0) {
    text += first_timestamp_;
    text += "->";
    text += last_timestamp_;
  }
  return text;
}

}  // namespace orlin
