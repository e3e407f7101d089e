#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "Browser/Url.hpp"
#include "Platform/RawValues.hpp"

namespace sundrelane::web {

// The outside search engines that typed text which is no address is sent to, in the order the settings
// offer them. Stored by raw value.
enum class SearchEngine { kagi, duckDuckGo, brave, mojeek, startpage };

// The light or dark appearance pages are given. Stored by raw value.
enum class PageAppearance { matchOrvik, light, dark };

}  // namespace sundrelane::web

namespace sundrelane {

template <>
struct RawValueTable<web::SearchEngine> {
  static constexpr std::array<std::pair<web::SearchEngine, std::string_view>, 5> cases{{
      {web::SearchEngine::kagi, "kagi"},
      {web::SearchEngine::duckDuckGo, "duckDuckGo"},
      {web::SearchEngine::brave, "brave"},
      {web::SearchEngine::mojeek, "mojeek"},
      {web::SearchEngine::startpage, "startpage"},
  }};
};

template <>
struct RawValueTable<web::PageAppearance> {
  static constexpr std::array<std::pair<web::PageAppearance, std::string_view>, 3> cases{{
      {web::PageAppearance::matchOrvik, "matchOrvik"},
      {web::PageAppearance::light, "light"},
      {web::PageAppearance::dark, "dark"},
  }};
};

}  // namespace sundrelane

namespace sundrelane::web {

// The engine's name as the user reads it ("Kagi", "Brave Search").
std::string_view name(SearchEngine engine) noexcept;

// The engine's search page for `text`, used as it is (callers trim it): "https://", the engine's host and
// search path, then "?q=" and the text with every character outside ASCII letters and digits and "-._~"
// percent-encoded as its UTF-8 bytes ("%20" for a space, never "+"). Nothing when the text is not valid
// UTF-8. Any thread; throws only std::bad_alloc.
std::optional<Url> searchURL(SearchEngine engine, std::string_view text);

// The appearance's title as the user reads it ("Match Orvik", "Always dark").
std::string_view title(PageAppearance appearance) noexcept;

// The user's choices for the built-in browser; the defaults are every protection on, JavaScript on, nothing
// remembered between runs, pages following the app's look, no darkening.
struct BrowserSettings {
  SearchEngine searchEngine = SearchEngine::kagi;
  bool blockTrackers = true;
  bool stripTrackingParameters = true;
  bool httpsOnly = true;
  bool blockPopups = true;
  bool javaScript = true;
  bool rememberSignIns = false;
  PageAppearance pageAppearance = PageAppearance::matchOrvik;
  bool darkenLightPages = false;

  bool operator==(const BrowserSettings&) const = default;
};

// The stored document: one object holding all nine fields under their own names, enumerations as their raw
// values.
void to_json(nlohmann::json& json, const BrowserSettings& settings);

// Reads the stored document tolerantly in one way only: a missing key or a null takes that field's default,
// and unknown keys are ignored, so documents written before or after a field existed still read. Anything
// else fails the whole document with JsonError: no object (wrongType), a value of the wrong kind
// (wrongType), or a text that is no raw value of its enumeration (badValue).
void from_json(const nlohmann::json& json, BrowserSettings& settings);

}  // namespace sundrelane::web
