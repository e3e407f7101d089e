#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Moving a keyboard selection through a list without wrapping around at either end.
namespace sundrelane::ListNavigation {

// The item `by` places from `current` in `list`, stopping at the first and the last item. When `current`
// is absent or no longer in the list (its first occurrence counts), a negative step selects the last item
// and any other step the first. Nothing for an empty list. Pure; any thread; throws only what copying a T
// throws.
template <class T>
std::optional<T> step(const std::optional<T>& current, const std::vector<T>& list, std::int64_t by) {
  if (list.empty()) return std::nullopt;
  const auto found = current ? std::find(list.begin(), list.end(), *current) : list.end();
  if (found == list.end()) return by < 0 ? list.back() : list.front();

  const auto position = static_cast<std::uint64_t>(found - list.begin());
  const auto last = static_cast<std::uint64_t>(list.size() - 1);
  // Unsigned distances, so that no step (INT64_MIN included) can overflow.
  if (by < 0) {
    const std::uint64_t back = static_cast<std::uint64_t>(-(by + 1)) + 1;
    return list[back >= position ? 0 : position - back];
  }
  const auto forward = static_cast<std::uint64_t>(by);
  return list[forward >= last - position ? last : position + forward];
}

}  // namespace sundrelane::ListNavigation
