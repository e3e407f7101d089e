#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Platform/RawValues.hpp"

namespace sundrelane {

// What the launch animation shows, stored by raw value.
enum class IntroContent { quote, name, time, summary, nothing };

template <>
struct RawValueTable<IntroContent> {
  static constexpr std::array<std::pair<IntroContent, std::string_view>, 5> cases{{
      {IntroContent::quote, "quote"},
      {IntroContent::name, "name"},
      {IntroContent::time, "time"},
      {IntroContent::summary, "summary"},
      {IntroContent::nothing, "nothing"},
  }};
};

}  // namespace sundrelane
