#pragma once

#include <cstddef>
#include <functional>

#include "Platform/Uuid.hpp"

namespace sundrelane {

// Which article list the feed reader shows. Never stored.
struct FeedFilter {
  enum class Case { all, unread, readLater, feed };

  Case kind = Case::all;
  Uuid feedID{};  // meaningful only for Case::feed

  static FeedFilter all() noexcept { return {}; }
  static FeedFilter unread() noexcept { return {Case::unread, {}}; }
  static FeedFilter readLater() noexcept { return {Case::readLater, {}}; }
  static FeedFilter feed(Uuid id) noexcept { return {Case::feed, id}; }

  // Same case, and for `feed` the same feed.
  friend bool operator==(const FeedFilter& a, const FeedFilter& b) noexcept {
    return a.kind == b.kind && (a.kind != Case::feed || a.feedID == b.feedID);
  }
};

}  // namespace sundrelane

// The case number (all 0, unread 1, readLater 2, feed 3), then for `feed` the identifier.
template <>
struct std::hash<sundrelane::FeedFilter> {
  std::size_t operator()(const sundrelane::FeedFilter& filter) const noexcept {
    const std::size_t h = static_cast<std::size_t>(filter.kind);
    if (filter.kind != sundrelane::FeedFilter::Case::feed) return h;
    return h * 1000003u ^ std::hash<sundrelane::Uuid>{}(filter.feedID);
  }
};
