// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <array>

namespace orlin {

// Colours for up to six channels in one chart: Okabe and Ito's colours that read on white, in an
// order where neighbours differ most for every common kind of colour blindness; yellow is left
// out, too pale on white.
inline const std::array<QColor, 6>& ChannelPalette() {
  static const std::array<QColor, 6> palette = {
      QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00), QColor(0x00, 0x9E, 0x73),
      QColor(0xCC, 0x79, 0xA7), QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9),
  };
  return palette;
}

}  // namespace orlin
