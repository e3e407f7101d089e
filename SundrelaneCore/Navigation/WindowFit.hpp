#pragma once

namespace sundrelane::WindowFit {

// A width and height in the screen's logical pixels.
struct Size {
  double width = 0;
  double height = 0;

  bool operator==(const Size&) const = default;
};

struct Fit {
  Size size;     // what the window opens at
  Size minimum;  // the least it may be made
  Size maximum;  // the most it may be made; 0 for no bound

  bool operator==(const Fit&) const = default;
};

// A window's opening size and bounds on a screen whose free area is `available` (a scaled screen has a
// small one): its preferred size where that fits, else the free area; a minimum or maximum wider or
// taller than the free area gives way to it, so the whole window can always be seen. A free area of 0
// (unknown) changes nothing. `maximum` of 0 means no bound.
Fit fit(Size preferred, Size minimum, Size maximum, Size available) noexcept;

}  // namespace sundrelane::WindowFit
