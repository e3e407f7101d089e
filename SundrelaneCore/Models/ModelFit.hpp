#pragma once

#include <optional>
#include <string_view>

#include "Models/SystemProfile.hpp"

namespace sundrelane {

// How well a model of a given download size suits a computer. Stored and compared by its raw text, which is
// the case's name.
enum class ModelFit { comfortable, tight, tooBig, noRoomOnDisk };

std::string_view rawValue(ModelFit fit) noexcept;
// Nothing for any text other than the four raw values.
std::optional<ModelFit> modelFitFromRawValue(std::string_view text) noexcept;

// The sentence shown beside a suggestion ("Runs comfortably", ...).
std::string_view label(ModelFit fit) noexcept;

// Judges a model of `downloadGB` gigabytes on `profile`, in this order: no room on disk when the free space
// is known (above 0) and below the size plus 5 GB of headroom; comfortable when the size is at most 0.45 of
// the memory, tight at most 0.65 of it, too big beyond. A model's weights must sit in memory whole, next to
// the system and other programs, whether a CPU or an integrated GPU (which shares that memory) runs it.
ModelFit assess(double downloadGB, const SystemProfile& profile) noexcept;

}  // namespace sundrelane
