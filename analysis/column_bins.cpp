// SPDX-License-Identifier: MIT
#include "analysis/column_bins.h"

#include <algorithm>
#include <cmath>

namespace orlin::analysis {

// Width falls back to 1 with no columns or an empty range, so Add never divides by zero. Begin 0,
// end 100 and 4 columns give a width of 25.
ColumnBinner::ColumnBinner(double begin, double end, int columns)
    : begin_(begin),
      width_(columns > 0 && end > begin ? (end - begin) / columns : 1),
      bins_(static_cast<std::size_t>(std::max(columns, 0))) {}

void ColumnBinner::Add(double x, double value) {
  if (std::isnan(value) || std::isnan(x) || x < begin_) {
    return;
  }
  const double column = std::floor((x - begin_) / width_);
  // With that width, x 99 lands in column 3, while x 100 gives column 4, past the last, and is
  // dropped.
  if (!(column < static_cast<double>(bins_.size()))) {
    return;
  }
  ColumnBin& bin = bins_[static_cast<std::size_t>(column)];
  // Seeds the x range, so the 0 defaults never win the min and max below.
  if (bin.count == 0) {
    bin.first_x = x;
    bin.last_x = x;
  }
  ++bin.count;
  bin.min = std::min(bin.min, value);
  bin.max = std::max(bin.max, value);
  bin.sum += value;
  bin.first_x = std::min(bin.first_x, x);
  bin.last_x = std::max(bin.last_x, x);
}

}  // namespace orlin::analysis
