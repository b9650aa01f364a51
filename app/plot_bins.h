// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/column_bins.h"

namespace orlin {

// One bin of a plotted channel: what a pixel column needs, and the values at its two ends so
// that a line through the bins joins them where the records join.
struct PlotBin {
  analysis::ColumnBin column;
  double first_value = 0;
  double last_value = 0;
  bool min_before_max = true;  // the minimum came first; a line visits them in that order
};

// Equal bins over an x (a record's number or its time) that is not known ahead, as a pipe gives
// it: they start one x unit wide at the first x, and whenever an x falls outside, neighbouring
// bins merge pairwise and the covered span doubles, towards the side the x lies on. So memory
// stays at `capacity` bins per channel however long the log, and the finest bins a log allows
// are kept: a log of fewer records than bins keeps every record by itself. ColumnBinner needs
// its span up front, which a log read once from a pipe does not give.
class DoublingBins {
 public:
  DoublingBins(int channels, int capacity, bool keep_labels);

  // The record at `x` with its values, one a channel, and its label (kept per bin: the first's).
  void Add(double x, const double* values, std::string_view label);

  // Merges pairwise until at most `bins` are in use, for a picture that has fewer pixel columns
  // than bins: a line through more points than columns costs time and shows nothing more.
  void CoarsenTo(int bins);

  [[nodiscard]] int Channels() const { return static_cast<int>(bins_.size()); }
  // Bins in x order; a bin with column.count 0 for a channel has no value there.
  [[nodiscard]] int Size() const { return used_ ? high_ - low_ + 1 : 0; }
  [[nodiscard]] const PlotBin& Bin(int channel, int index) const;
  [[nodiscard]] const std::string& Label(int index) const;
  [[nodiscard]] double BinBegin(int index) const { return origin_ + (low_ + index) * width_; }
  [[nodiscard]] double BinWidth() const { return width_; }

 private:
  void Double(bool leftwards);

  int capacity_;
  bool keep_labels_;
  double origin_ = 0;  // x of slot 0's beginning
  double width_ = 1;
  bool used_ = false;
  int low_ = 0;  // slots in use, both included
  int high_ = 0;
  std::vector<std::vector<PlotBin>> bins_;  // by channel, by slot
  std::vector<std::string> labels_;         // by slot
};

}  // namespace orlin
