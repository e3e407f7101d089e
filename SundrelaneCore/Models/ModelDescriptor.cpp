/*
 * Holds the texts of the model badges in one constant table and looks them up in both directions.
 * A flag's numeric value is its row number, so raw value, label and explanation are read by index,
 * while a raw text is turned back into a flag by searching the rows. The views returned point at
 * string literals and stay valid for the whole run.
 */
#include "Models/ModelDescriptor.hpp"

#include <array>

namespace sundrelane {
namespace {

// In the order of the enumeration.
struct FlagText {
  std::string_view raw;
  std::string_view label;
  std::string_view explanation;
};

// Reordering rows without the enumeration would swap texts between flags. With fewer than six rows
// the rest would be empty, and an empty raw text would then match one of them.
constexpr std::array<FlagText, 6> flagTexts = {{
    {"communityModified", "Community-modified",
     "A community-modified copy of another model (the names \"uncensored\", \"abliterated\" or \"heretic\" usually "
     "mean its safety rules were removed). It may answer things other models refuse, and its behavior can differ "
     "from the original. Orvik hasn't tested it."},
    {"safetyRemoved", "Safety rules removed",
     "From the model's name (\"uncensored\", \"abliterated\" or \"heretic\"): its refusal rules appear to have been "
     "removed, so it may answer things other models decline. Names can mislead, and Orvik has not tested it."},
    {"adultRoleplay", "Adult / roleplay tuned",
     "From the model's name (such as \"nsfw\", \"erotica\" or \"roleplay\"): it appears to be tuned for adult or "
     "character-roleplay writing. Names can mislead, and Orvik has not tested it."},
    {"thinks", "Shows step-by-step thinking",
     "This kind of model works through a problem before answering, which usually helps accuracy and takes "
     "longer."},
    {"notForChat", "Not for chatting",
     "Used behind the scenes to match Library pages to your questions."},
    // Our tests ran on a Mac; saying "this kind of computer" here would claim they ran on one like the
    // user's.
    {"tested", "Tested by Orvik",
     "Orvik ran its own Library saving tests on this model on a Mac."},
}};

// The index is not checked, so `flag` must be one of the enumerators.
const FlagText& textsOf(ModelFlag flag) noexcept { return flagTexts[static_cast<std::size_t>(flag)]; }

}  // namespace

std::string_view rawValue(ModelFlag flag) noexcept { return textsOf(flag).raw; }

std::optional<ModelFlag> modelFlagFromRawValue(std::string_view text) noexcept {
  // The comparison is exact and case-sensitive: "thinks" is found at index 3 and becomes
  // ModelFlag::thinks, "Thinks" gives nothing.
  for (std::size_t i = 0; i < flagTexts.size(); ++i)
    if (flagTexts[i].raw == text) return static_cast<ModelFlag>(i);
  return std::nullopt;
}

std::string_view label(ModelFlag flag) noexcept { return textsOf(flag).label; }

std::string_view explanation(ModelFlag flag) noexcept { return textsOf(flag).explanation; }

}  // namespace sundrelane
