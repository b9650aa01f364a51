// SPDX-License-Identifier: MIT
#pragma once

namespace orlin::viewer {

// The windows were laid out in twips: 1440 to the inch, so 15 twips to a pixel at 96 dpi. Qt
// widget coordinates are 96-dpi pixels on every screen (high-dpi scaling multiplies them
// afterwards), so one fixed ratio serves every display. Every position and size of the layout
// goes through Twips(); all of them are multiples of 15, the rounding only guards new ones.
inline constexpr int kTwipsPerPixel = 15;

[[nodiscard]] constexpr int Twips(int twips) {
  return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

}  // namespace orlin::viewer
