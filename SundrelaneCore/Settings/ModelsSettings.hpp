#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ModelFit.hpp"

namespace sundrelane {

// The rules behind the local-models settings: the star rating, the rounded machine figures and whether a
// suggested model is installed or may be downloaded. Pure functions, any thread.
namespace ModelsSettings {

// The five star symbols of a rating `value` (0 to 5 in halves), left to right: position i (1 to 5) is
// "star.fill" when value ≥ i, "star.leadinghalf.filled" when value ≥ i − 0.5, else "star".
std::array<std::string_view, 5> stars(double value) noexcept;

// `gigabytes` rounded to the nearest whole number, halves away from zero (17.49 gives 17, 17.5 gives 18).
std::int64_t wholeGB(double gigabytes) noexcept;

// Whether the suggestion `name` is installed: some name of `installed` equals it or begins with it and ":"
// (a suggestion without a tag counts as installed when the server lists it with the tag "latest").
bool isInstalled(std::string_view name, const std::vector<std::string>& installed) noexcept;

// Whether a suggestion of this fit may be downloaded: comfortable or tight.
bool isAllowed(ModelFit fit) noexcept;

}  // namespace ModelsSettings

}  // namespace sundrelane
