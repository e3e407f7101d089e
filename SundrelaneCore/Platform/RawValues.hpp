#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace sundrelane {

// Enumerations stored by a text of their own ("raw value") declare their cases once, in their list order:
//   template <> struct RawValueTable<Side> {
//     static constexpr std::array<std::pair<Side, std::string_view>, 2> cases{{{Side::left, "left"}, ...}};
//   };
// and get rawValue, fromRawValue and allCases from that one table.
template <class E>
struct RawValueTable;

// Whether E has its table of raw values.
template <class E>
concept HasRawValueTable = requires { RawValueTable<E>::cases; };

// The case's text.
template <class E>
  requires HasRawValueTable<E>
constexpr std::string_view rawValue(E value) noexcept {
  for (const auto& [e, text] : RawValueTable<E>::cases)
    if (e == value) return text;
  return {};
}

// The case whose text equals `text` exactly (case-sensitive, no trimming), or nothing.
template <class E>
constexpr std::optional<E> fromRawValue(std::string_view text) noexcept {
  for (const auto& [e, t] : RawValueTable<E>::cases)
    if (t == text) return e;
  return std::nullopt;
}

// Every case, in table order.
template <class E>
std::vector<E> allCases() {
  std::vector<E> out;
  for (const auto& entry : RawValueTable<E>::cases) out.push_back(entry.first);
  return out;
}

// The texts of `values`, in order.
template <class Range>
std::vector<std::string> rawValues(const Range& values) {
  std::vector<std::string> out;
  for (const auto& value : values) out.emplace_back(rawValue(value));
  return out;
}

// The cases named by `texts`, in order; texts that name no case are dropped.
template <class E>
std::vector<E> casesNamed(const std::vector<std::string>& texts) {
  std::vector<E> out;
  for (const auto& text : texts)
    if (const auto value = fromRawValue<E>(text)) out.push_back(*value);
  return out;
}

}  // namespace sundrelane
