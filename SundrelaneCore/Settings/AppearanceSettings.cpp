/*
 * Turns the appearance choices into fixed English labels and works out two texts, the reading size
 * and the default sidebar order. The `label` overloads are picked by enum type and return views of
 * string literals, which stay valid for the whole run. The two worked-out texts are new strings
 * the caller owns, and no state is kept between calls.
 */
#include "Settings/AppearanceSettings.hpp"

#include <algorithm>
#include <cmath>

#include "Navigation/SidebarTexts.hpp"

namespace sundrelane::AppearanceSettings {

std::string_view label(AppearanceChoice choice) noexcept {
  switch (choice) {
    case AppearanceChoice::system: return "Match my computer";
    case AppearanceChoice::lightEditorial: return "Light";
    case AppearanceChoice::darkMinimal: return "Dark";
  }
  // Reached by a value that no case names, such as a number cast to the enum; the caller then gets
  // an empty label.
  return {};
}

std::string_view label(CalendarSide side) noexcept {
  switch (side) {
    case CalendarSide::left: return "Bottom of the left sidebar";
    case CalendarSide::right: return "Bottom of the right panel";
  }
  return {};
}

std::string_view label(OpeningPage page) noexcept {
  switch (page) {
    case OpeningPage::orvikAI: return "Orvik AI";
    case OpeningPage::knowledgeBase: return "Library";
    case OpeningPage::friends: return "Friends";
    case OpeningPage::browser: return "Browser";
  }
  return {};
}

std::string_view label(IntroContent content) noexcept {
  switch (content) {
    case IntroContent::quote: return "A calm line for the day";
    case IntroContent::name: return "Just the name";
    case IntroContent::time: return "The time and date";
    case IntroContent::summary: return "A summary of my day";
    case IntroContent::nothing: return "Nothing";
  }
  return {};
}

std::string readingSizeText(double points) {
  // The setter stores any number: one that is not finite shows as the default, and a huge one is bounded
  // so that the conversion stays defined.
  const double whole = std::isfinite(points) ? std::trunc(points) : 16;
  // 16.9 shows as "16 pt" and 2e9 as "1000000 pt"; casting a number outside the range of long long
  // would be undefined.
  const auto shown = static_cast<long long>(std::clamp(whole, -1e6, 1e6));
  return std::to_string(shown) + " pt";
}

std::string defaultOrderText() {
  std::string text;
  for (const SidebarTab tab : defaultSidebarOrder()) {
    if (!text.empty()) text += ", ";
    text += SidebarTexts::placeTitle(tab);
  }
  return text;
}

}  // namespace sundrelane::AppearanceSettings
