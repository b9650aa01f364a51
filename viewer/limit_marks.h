// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>

#include "decoding/limits.h"
#include "viewer/decoding_core.h"
#include "viewer/form_layout.h"

class QFrame;
class QLabel;

namespace orlin::viewer {

// The grid's marks of values outside their limits. A value box in yellow or red state gets a
// frame of that colour over its own, drawn above the box so that it shows on the selected
// channel's tinted box as on a white one; a sign just after the unit ("▲" above a high limit,
// "▼" below a low one, doubled for red), so that the state is not told by colour
// alone; and a tooltip naming the limit crossed. Green, no reading and channels without limits
// show nothing of it: the marks are made only for the channels that have limits.
class LimitMarks {
 public:
  // Both outlive the marks: they are the window's own.
  LimitMarks(const Form1Controls& controls, const Limits& limits);

  // Marks the values of `record`; nullptr takes every mark away, for a grid showing nothing.
  void Show(const TelemetryRecord* record);

 private:
  struct Mark {
    const ChannelLimits* limits = nullptr;
    QFrame* frame = nullptr;
    QLabel* sign = nullptr;
  };
  void Set(int channel, const Mark& mark, double value);

  const Form1Controls& controls_;
  std::array<Mark, kChannelCount> marks_{};
};

// What the tooltip and the sign say of `value` against `limits`; empty texts for a value in
// green state or no reading.
struct LimitMarkTexts {
  QString sign;
  QString tooltip;
};
[[nodiscard]] LimitMarkTexts LimitMarkTextsOf(const ChannelLimits& limits, double value,
                                              char decimal_separator);

}  // namespace orlin::viewer
