/*
 * Fits width and height independently through one helper, then regroups the two results into size,
 * minimum and maximum.
 */
#include "Navigation/WindowFit.hpp"

#include <algorithm>

namespace sundrelane::WindowFit {

namespace {

struct Side {
  double size, minimum, maximum;
};

Side fitSide(double preferred, double minimum, double maximum, double available) {
  if (available <= 0) return {preferred, minimum, maximum};
  const double least = std::min(minimum, available);
  // A maximum below the reduced minimum is raised to it, so the bounds never cross; 0 stays 0,
  // meaning unbounded.
  const double most = maximum > 0 ? std::max(least, std::min(maximum, available)) : 0;
  double size = std::min(preferred, available);
  // Preferred 300, minimum 400 and available 500 give 400.
  size = std::max(size, least);
  if (most > 0) size = std::min(size, most);
  return {size, least, most};
}

}  // namespace

Fit fit(Size preferred, Size minimum, Size maximum, Size available) noexcept {
  const Side across = fitSide(preferred.width, minimum.width, maximum.width, available.width);
  const Side down = fitSide(preferred.height, minimum.height, maximum.height, available.height);
  return {{across.size, down.size}, {across.minimum, down.minimum}, {across.maximum, down.maximum}};
}

}  // namespace sundrelane::WindowFit
