#include "Models/ModelFit.hpp"

#include <array>

namespace sundrelane {
namespace {

// Raw value and label of each case, in the order of the enumeration.
constexpr std::array<std::array<std::string_view, 2>, 4> fitTexts = {{
    {"comfortable", "Runs comfortably"},
    {"tight", "Tight: close other apps"},
    {"tooBig", "Too big for this computer's memory"},
    {"noRoomOnDisk", "Not enough free disk space"},
}};

// The download is unpacked next to itself and the server keeps working files, so a model needs some room
// beyond its own size.
constexpr double diskHeadroomGB = 5;
// Shares of memory the weights may take: beyond the first the user has to make room, beyond the second the
// system would swap.
constexpr double comfortableShare = 0.45;
constexpr double tightShare = 0.65;

}  // namespace

std::string_view rawValue(ModelFit fit) noexcept { return fitTexts[static_cast<std::size_t>(fit)][0]; }

std::optional<ModelFit> modelFitFromRawValue(std::string_view text) noexcept {
  for (std::size_t i = 0; i < fitTexts.size(); ++i)
    if (fitTexts[i][0] == text) return static_cast<ModelFit>(i);
  return std::nullopt;
}

std::string_view label(ModelFit fit) noexcept { return fitTexts[static_cast<std::size_t>(fit)][1]; }

ModelFit assess(double downloadGB, const SystemProfile& profile) noexcept {
  // A free space of 0 means "could not be read", which must not hide every model.
  if (profile.freeDiskGB > 0 && profile.freeDiskGB < downloadGB + diskHeadroomGB) return ModelFit::noRoomOnDisk;
  if (downloadGB <= comfortableShare * profile.memoryGB) return ModelFit::comfortable;
  if (downloadGB <= tightShare * profile.memoryGB) return ModelFit::tight;
  return ModelFit::tooBig;
}

}  // namespace sundrelane
