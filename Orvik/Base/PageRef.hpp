#pragma once

#include <cstddef>
#include <functional>

#include "Library/PageID.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// A reference to one Library page from anywhere in the app: the section and the page inside it.
struct PageRef {
  sundrelane::Uuid workspaceID;
  sundrelane::PageID pageID;

  bool operator==(const PageRef&) const = default;
};

// The key of one proposed page change in a review; the set of accepted changes is a set of these.
struct ChangeKey {
  sundrelane::Uuid workspaceID;
  sundrelane::PageID pageID;

  bool operator==(const ChangeKey&) const = default;
};

namespace detail {
inline std::size_t hashPage(const sundrelane::Uuid& section, const sundrelane::PageID& page) noexcept {
  return std::hash<sundrelane::Uuid>{}(section) * 1000003u ^ std::hash<sundrelane::PageID>{}(page);
}
}  // namespace detail

}  // namespace orvik

// The section identifier, then the page identifier.
template <>
struct std::hash<orvik::PageRef> {
  std::size_t operator()(const orvik::PageRef& ref) const noexcept {
    return orvik::detail::hashPage(ref.workspaceID, ref.pageID);
  }
};
template <>
struct std::hash<orvik::ChangeKey> {
  std::size_t operator()(const orvik::ChangeKey& key) const noexcept {
    return orvik::detail::hashPage(key.workspaceID, key.pageID);
  }
};
