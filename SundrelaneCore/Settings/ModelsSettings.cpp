/*
 * Works out the small display rules for local models, each from its arguments alone.
 */
#include "Settings/ModelsSettings.hpp"

#include <cmath>

namespace sundrelane::ModelsSettings {

std::array<std::string_view, 5> stars(double value) noexcept {
  std::array<std::string_view, 5> out{};
  for (int i = 1; i <= 5; ++i) {
    // 3.5 gives three full stars, a half and an empty one.
    if (value >= i) out[i - 1] = "star.fill";
    else if (value >= i - 0.5) out[i - 1] = "star.leadinghalf.filled";
    else out[i - 1] = "star";
  }
  return out;
}

std::int64_t wholeGB(double gigabytes) noexcept {
  // Converting infinity or NaN to an integer is undefined, so both show as 0.
  if (!std::isfinite(gigabytes)) return 0;
  return static_cast<std::int64_t>(std::round(gigabytes));
}

bool isInstalled(std::string_view name, const std::vector<std::string>& installed) noexcept {
  for (const std::string& listed : installed) {
    const std::string_view have(listed);
    if (have == name) return true;
    // The size test keeps the index in range. "llama3" matches "llama3:latest" but not
    // "llama3.1:8b".
    if (have.size() > name.size() && have.starts_with(name) && have[name.size()] == ':') return true;
  }
  return false;
}

bool isAllowed(ModelFit fit) noexcept { return fit == ModelFit::comfortable || fit == ModelFit::tight; }

}  // namespace sundrelane::ModelsSettings
