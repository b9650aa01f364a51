// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

class QCPTextElement;
class QCustomPlot;

namespace orlin {

// The caption over the chart of a channel, as the window's chart frame shows it: the channel's
// caption, followed by " (unit)" when the channel has a unit ("Panel +X Volts (V)"), else the
// caption alone ("IHU Diagnostic").
[[nodiscard]] QString ChartCaption(const QString& caption, const QString& unit);
// The same from the channel table, for channel 0..43.
[[nodiscard]] QString ChartCaption(int channel);

// The frame's caption font: bold, 9.75 pt.
[[nodiscard]] QFont ChartCaptionFont();

// The caption row over a chart's plot, as the window's frame places its caption: added on the
// first call (`title` null), its text and font set on every call; returns the row's element,
// which the plot's layout owns.
QCPTextElement* ShowTitleRow(QCustomPlot& plot, QCPTextElement* title, const QString& text,
                             const QFont& font);

}  // namespace orlin
