/*
 * Holds the search engines' addresses, the titles shown for settings, and the conversion of the
 * browser settings to and from JSON. One table of engine sites feeds both the displayed name and
 * the search address, so the two cannot disagree about an engine. Reading checks each field as it
 * goes and hands over the result only once every field has been accepted.
 */
#include "Browser/BrowserSettings.hpp"

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::web {

namespace {

struct EngineSite {
  std::string_view name;
  std::string_view host;
  std::string_view path;
};

// The switch has no default, which lets compilers warn when an enumerator is added without a site.
EngineSite site(SearchEngine engine) noexcept {
  switch (engine) {
    case SearchEngine::kagi: return {"Kagi", "kagi.com", "/search"};
    case SearchEngine::duckDuckGo: return {"DuckDuckGo", "duckduckgo.com", "/"};
    case SearchEngine::brave: return {"Brave Search", "search.brave.com", "/search"};
    case SearchEngine::mojeek: return {"Mojeek", "www.mojeek.com", "/search"};
    case SearchEngine::startpage: return {"Startpage", "www.startpage.com", "/do/search"};
  }
  // Reached only by a value outside the enumeration; the name, host and path are then empty.
  return {};
}

// A missing key falls back quietly, but a text that names no enumerator throws with the key, so a
// misspelt stored value is not mistaken for an absent one.
template <class Enum>
Enum rawValueOr(const nlohmann::json& json, std::string_view key, Enum fallback) {
  const std::optional<std::string> text = Json::optional<std::string>(json, key);
  if (!text) return fallback;
  const std::optional<Enum> value = fromRawValue<Enum>(*text);
  if (!value) throw JsonError(JsonError::Case::badValue, std::string(key));
  return *value;
}

}  // namespace

// The returned view stays valid after the temporary EngineSite is gone, because it points into a
// string literal.
std::string_view name(SearchEngine engine) noexcept { return site(engine).name; }

std::optional<Url> searchURL(SearchEngine engine, std::string_view text) {
  // Checked before anything is built, as the encoding step works on the text's characters.
  if (!Text::isValidUTF8(text)) return std::nullopt;
  // Letters, marks and digits of every script stay as they are here; those outside ASCII are then
  // percent-encoded as UTF-8 when the address is parsed, so the finished address is ASCII throughout.
  const EngineSite where = site(engine);
  std::string address = "https://";
  address += where.host;
  address += where.path;
  address += "?q=";
  address += Text::percentEncode(text, "-._~");
  return Url::parse(address);
}

std::string_view title(PageAppearance appearance) noexcept {
  switch (appearance) {
    case PageAppearance::matchOrvik: return "Match Orvik";
    case PageAppearance::light: return "Always light";
    case PageAppearance::dark: return "Always dark";
  }
  return {};
}

// These keys must match the ones from_json reads. A key renamed on one side only would be taken as
// missing there, and the user's choice would silently return to its default.
void to_json(nlohmann::json& json, const BrowserSettings& settings) {
  json = nlohmann::json{
      {"searchEngine", rawValue(settings.searchEngine)},
      {"blockTrackers", settings.blockTrackers},
      {"stripTrackingParameters", settings.stripTrackingParameters},
      {"httpsOnly", settings.httpsOnly},
      {"blockPopups", settings.blockPopups},
      {"javaScript", settings.javaScript},
      {"rememberSignIns", settings.rememberSignIns},
      {"pageAppearance", rawValue(settings.pageAppearance)},
      {"darkenLightPages", settings.darkenLightPages},
  };
}

void from_json(const nlohmann::json& json, BrowserSettings& settings) {
  const BrowserSettings defaults;
  if (!json.is_object()) throw JsonError(JsonError::Case::wrongType, "");
  // Fields are read into a local value and assigned at the end, so when any of them throws, the
  // caller's `settings` keeps what it held.
  BrowserSettings read;
  read.searchEngine = rawValueOr(json, "searchEngine", defaults.searchEngine);
  read.blockTrackers = Json::optional<bool>(json, "blockTrackers").value_or(defaults.blockTrackers);
  read.stripTrackingParameters =
      Json::optional<bool>(json, "stripTrackingParameters").value_or(defaults.stripTrackingParameters);
  read.httpsOnly = Json::optional<bool>(json, "httpsOnly").value_or(defaults.httpsOnly);
  read.blockPopups = Json::optional<bool>(json, "blockPopups").value_or(defaults.blockPopups);
  read.javaScript = Json::optional<bool>(json, "javaScript").value_or(defaults.javaScript);
  read.rememberSignIns = Json::optional<bool>(json, "rememberSignIns").value_or(defaults.rememberSignIns);
  read.pageAppearance = rawValueOr(json, "pageAppearance", defaults.pageAppearance);
  read.darkenLightPages = Json::optional<bool>(json, "darkenLightPages").value_or(defaults.darkenLightPages);
  settings = read;
}

}  // namespace sundrelane::web
