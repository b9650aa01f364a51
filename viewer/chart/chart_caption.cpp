// SPDX-License-Identifier: MIT
#include "viewer/chart/chart_caption.h"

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

}  // namespace orlin
