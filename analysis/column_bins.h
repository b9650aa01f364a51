// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <vector>

namespace orlin::analysis {

// What one pixel column holds when there are more records than columns. A column drawn as a
// band from `min` to `max` keeps every spike a single record makes, which thinning to every n-th
// record would lose.
struct ColumnBin {
  long count = 0;  // values that entered; the rest is meaningless while it is 0
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  double sum = 0;
  double first_x = 0;  // the smallest and largest x (a time) that entered
  double last_x = 0;

  [[nodiscard]] double Mean() const { return sum / static_cast<double>(count); }
};

// Equal columns over [begin, end): column i holds the values whose x lies in
// [begin + i * width, begin + (i + 1) * width). Values are added one at a time in any order, so
// a long log can be read once, line by line, into memory bounded by the column count. A NaN
// value or x, and an x outside the columns, is left out.
class ColumnBinner {
 public:
  ColumnBinner(double begin, double end, int columns);

  void Add(double x, double value);

  [[nodiscard]] const std::vector<ColumnBin>& Bins() const { return bins_; }
  [[nodiscard]] double ColumnBegin(int column) const { return begin_ + column * width_; }
  [[nodiscard]] double ColumnWidth() const { return width_; }

 private:
  double begin_;
  double width_;
  std::vector<ColumnBin> bins_;
};

}  // namespace orlin::analysis
