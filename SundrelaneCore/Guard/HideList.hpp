#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sundrelane {

// The user's privacy setting for everything sent to cloud models: the terms to hide always, the terms never
// to flag, and the switch of the name finder (which also turns the street-address finder on or off). A plain
// value; terms are kept exactly as typed (untrimmed, any case, duplicates included).
struct HideList {
  // The format version the program writes.
  static constexpr std::int64_t currentVersion = 1;

  std::int64_t version = currentVersion;  // the version the list was read with
  std::vector<std::string> terms{};
  std::vector<std::string> neverHide{};
  bool findNames = true;

  bool operator==(const HideList&) const = default;

  // `terms` with white space and line breaks trimmed at both ends, empty terms dropped and case-insensitive
  // duplicates dropped (the first one wins, with its own case); input order kept. Pure.
  static std::vector<std::string> clean(const std::vector<std::string>& terms);

  // clean(terms), longest first by user-perceived characters; terms of equal length keep their order.
  std::vector<std::string> cleanTerms() const;

  // clean(neverHide), each lower-cased.
  std::set<std::string> neverHideSet() const;
};

// The stored document: {"version": 1, "terms": [...], "neverHide": [...], "findNames": true}. Writing always
// writes version 1, whatever the list's own version. Reading needs all four keys and keeps the version found;
// it throws JsonError otherwise.
void to_json(nlohmann::json& j, const HideList& list);
void from_json(const nlohmann::json& j, HideList& list);

}  // namespace sundrelane
