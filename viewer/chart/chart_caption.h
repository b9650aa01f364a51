// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

namespace orlin {

// The caption over the chart of a channel, as the window's chart frame shows it: the channel's
// caption, followed by " (unit)" when the channel has a unit ("Panel +X Volts (V)"), else the
// caption alone ("IHU Diagnostic").
[[nodiscard]] QString ChartCaption(const QString& caption, const QString& unit);
// The same from the channel table, for channel 0..43.
[[nodiscard]] QString ChartCaption(int channel);

// The frame's caption font: bold, 9.75 pt.
[[nodiscard]] QFont ChartCaptionFont();

}  // namespace orlin
