// SPDX-License-Identifier: MIT
#include "viewer/chart/chart_caption.h"

#include <qcustomplot.h>

#include "decoding/telemetry_record.h"
#include "viewer/chart/ui_font.h"

namespace orlin {

QString ChartCaption(const QString& caption, const QString& unit) {
  return unit.isEmpty() ? caption : caption + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString ChartCaption(int channel) {
  const ChannelInfo& info = ChannelTable[static_cast<std::size_t>(channel)];
  return ChartCaption(
      QString::fromLatin1(info.caption.data(), static_cast<qsizetype>(info.caption.size())),
      QString::fromLatin1(info.unit.data(), static_cast<qsizetype>(info.unit.size())));
}

QFont ChartCaptionFont() { return UiFont(9.75, /*bold=*/true); }

QCPTextElement* ShowTitleRow(QCustomPlot& plot, QCPTextElement* title, const QString& text,
                             const QFont& font) {
  if (title == nullptr) {
    title = new QCPTextElement(&plot);  // owned by the layout
    title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    title->setSelectable(false);
    // The frame's caption stands this far in from its left edge: 120 twips.
    title->setMargins(QMargins(8, 4, 8, 0));
    // Its own text is no minimum width, so a narrow picture still gets its whole chart.
    title->setMinimumSize(1, 0);
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(0, 0, title);
  }
  title->setText(text);
  title->setFont(font);
  return title;
}

}  // namespace orlin
