#pragma once

#include <string>
#include <string_view>

#include "Navigation/Places.hpp"
#include "Onboarding/IntroContent.hpp"
#include "Theme/ThemeFamily.hpp"

namespace sundrelane {

// The rules behind the appearance settings: the labels its pickers show for each case, and the texts it
// works out. Pure functions, any thread; never throw but std::bad_alloc.
namespace AppearanceSettings {

// The label of a choice in the pane ("Match my computer", "Bottom of the right panel", "Library",
// "A calm line for the day"). Theme families use their own title().
std::string_view label(AppearanceChoice choice) noexcept;
std::string_view label(CalendarSide side) noexcept;
std::string_view label(OpeningPage page) noexcept;
std::string_view label(IntroContent content) noexcept;

// The reading size as the pane shows it: the points as a whole number, the fraction dropped, and " pt"
// ("16 pt").
std::string readingSizeText(double points);

// The default order of the sidebar places by their titles, joined by ", " (the reset button's tooltip).
std::string defaultOrderText();

}  // namespace AppearanceSettings

}  // namespace sundrelane
