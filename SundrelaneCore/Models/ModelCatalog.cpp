/*
 * Turns a model name, with an optional reported size, into a rating, a note and flags, using
 * tables and text matches alone. describe lower-cases the name, and baseDescription then takes the
 * first source that applies: a tested entry, the embedding word, a size tier, or the unrated text.
 * describe adds the flags afterwards from the same lower-case name, so they do not depend on which
 * source won, except for the tested flag. displayName puts the user's own label, or else the
 * described one, before the name.
 */
#include "Models/ModelCatalog.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::ModelCatalog {
namespace {

// Models we ran our own Library saving tests on, keyed by lower-case name.
struct TestedModel {
  // Must equal the whole lower-cased name: gpt-oss:20b-q4 does not count as tested and is rated by
  // its size instead.
  std::string_view key;
  std::string_view label;
  std::string_view note;
  double accuracyStars;
  double speedStars;
  std::string_view suits;
};

constexpr std::array<TestedModel, 2> testedModels = {{
    {"gpt-oss:20b", "High accuracy \u00B7 Fast",
     "Tested by Orvik on a 24 GB M2: faster and more accurate than qwen3:14b at turning chats into Library pages "
     "(about 27 s against 38 s on the small case). One run each, so a hint, not a promise. Its thinking can be "
     "lowered but not switched off.",
     4.5, 3.5, "Reasoning and turning chats into Library pages"},
    {"qwen3:14b", "Good accuracy \u00B7 Slower",
     "Tested by Orvik on a 24 GB M2: slower than gpt-oss:20b, and it filed one planted-instruction case on the "
     "wrong page. Orvik switches its thinking off for Library saving. One run, so a hint, not a promise.",
     3.5, 3.0, "Careful step-by-step answers when speed matters less"},
}};

// Ratings of untested models by size in billions of parameters: a tier applies below its bound.
struct SizeTier {
  double below;
  std::string_view label;
  double accuracyStars;
  double speedStars;
  std::string_view suits;
};

// Kept in ascending order, because the search stops at the first bound above the size. Bounds are
// exclusive: 8 falls in the tier below 10, while 10 itself falls in the tier below 17.
constexpr std::array<SizeTier, 5> sizeTiers = {{
    {5, "Basic accuracy \u00B7 Fastest", 2, 5, "Quick questions and short drafts"},
    {10, "Good accuracy \u00B7 Fast", 3, 4, "Everyday chat and writing"},
    {17, "High accuracy \u00B7 Moderate speed", 4, 3, "Careful answers and longer documents"},
    {41, "Highest accuracy \u00B7 Slower", 4.5, 2, "Demanding questions where accuracy matters most"},
    {std::numeric_limits<double>::infinity(), "Highest accuracy \u00B7 Slowest", 5, 1,
     "The hardest tasks, on a computer with lots of memory"},
}};

using Words = std::span<const std::string_view>;

// Matched as plain substrings of the lower-cased name, so each entry must be lower case.
constexpr std::string_view modifiedFlagWords[] = {"heretic", "uncensored", "abliterated", "unfiltered", "jailbreak"};
// Narrower than modifiedFlagWords: unfiltered and jailbreak raise the flags but add no sentence to
// the note.
constexpr std::string_view modifiedNoteWords[] = {"heretic", "uncensored", "abliterated"};
// The marks around rp keep it from matching inside ordinary words such as corpus.
constexpr std::string_view adultWords[] = {"nsfw", "erotic", "erotica", "lewd", "smut", "roleplay", "-rp-", "_rp_"};
constexpr std::string_view thinkingWords[] = {"gpt-oss", "qwen3", "deepseek-r1", "qwq"};
constexpr std::string_view embeddingWord = "embed";
// The local server pulls community builds straight from this model-hosting site by its host name.
constexpr std::string_view communityHostPrefixes[] = {"hf.co/", "huggingface.co/"};

bool containsAny(std::string_view text, Words words) {
  for (const std::string_view word : words)
    if (text.find(word) != std::string_view::npos) return true;
  return false;
}

bool startsWithAny(std::string_view text, Words prefixes) {
  for (const std::string_view prefix : prefixes)
    if (text.starts_with(prefix)) return true;
  return false;
}

// The first "<number> b" in `text` (any case, spaces allowed, no letter after the "b"): "8.2B" gives 8.2,
// "llama3.2:3b" gives 3. Nothing when there is no such match or its digits are not ASCII.
std::optional<double> billionsIn(std::string_view text) {
  // The lookahead rejects 8bit, where a letter follows the b. In 3.2:3b the colon rules out 3.2,
  // so the search moves on to 3b.
  static const Regex size(R"((\d+(?:\.\d+)?)\s*b(?![a-z]))", Regex::Options{.caseInsensitive = true});
  std::optional<Regex::Match> match;
  try {
    match = size.firstMatch(text);
  } catch (const RegexError&) {
    return std::nullopt;
  }
  if (!match) return std::nullopt;
  const std::string digits = match->text(1);
  double value = 0;
  // from_chars ignores the process locale, so the point is the decimal sign everywhere. It must
  // consume the whole text: \d in ICU also matches non-ASCII digits, which stop it early.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// `value` in the user's locale with at most one fractional digit ("8", "7.6", "1,234" or "7,6").
std::string formatBillions(double value) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                                      .precision(icu::number::Precision::minMaxFraction(0, 1))
                                      .formatDouble(value, status)
                                      .toString(status);
  if (U_SUCCESS(status)) return Text::fromUnicodeString(text);
  // Reached only when ICU fails. 8 is printed as 8.0 and cut to 8; 7.6 stays.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string plain = buffer;
  if (plain.ends_with(".0")) plain.resize(plain.size() - 2);
  return plain;
}

ModelDescriptor baseDescription(std::string_view lowerName, const std::optional<std::string>& parameterSize) {
  for (const TestedModel& tested : testedModels)
    if (lowerName == tested.key)
      return {std::string(tested.label), std::string(tested.note), true, tested.accuracyStars, tested.speedStars,
              {}, std::string(tested.suits)};

  // Checked before the size, since a name such as qwen3-embedding:8b would otherwise be rated as a
  // chat model.
  if (lowerName.find(embeddingWord) != std::string_view::npos)
    return {"Page matching (not for chat)", "Used to match Library pages to your question. It cannot chat.", false,
            0, 0, {}, {}};

  std::optional<double> billions;
  // The reported size wins over the name. A size without a b, such as 137M, gives nothing here, so
  // the name is tried next.
  if (parameterSize) billions = billionsIn(*parameterSize);
  if (!billions) billions = billionsIn(lowerName);
  if (!billions)
    return {"Unrated",
            "Orvik doesn't know this model's size, so it can't say how accurate or fast it is. You can name it "
            "yourself in Settings.",
            false, 0, 0, {}, {}};

  // The last bound is infinity and billionsIn returns finite values only, so the loop finds a
  // tier; 20 passes 5, 10 and 17 and stops at 41.
  const SizeTier* tier = &sizeTiers.back();
  for (const SizeTier& candidate : sizeTiers) {
    if (*billions < candidate.below) {
      tier = &candidate;
      break;
    }
  }
  std::string note = "Described from its size (about " + formatBillions(*billions) +
                     "B parameters): bigger models are usually more accurate and slower, and need more memory. "
                     "Orvik hasn't tested this one.";
  if (containsAny(lowerName, modifiedNoteWords))
    note += " It is a community-modified copy of another model, so it may behave differently from the original.";
  return {std::string(tier->label), std::move(note), false, tier->accuracyStars, tier->speedStars, {},
          std::string(tier->suits)};
}

}  // namespace

ModelDescriptor describe(std::string_view name, const std::optional<std::string>& parameterSize) {
  const std::string n = Text::lowercased(name);
  ModelDescriptor descriptor = baseDescription(n, parameterSize);

  const bool modified = containsAny(n, modifiedFlagWords);
  const bool adult = containsAny(n, adultWords);
  // Adult wording or a community host prefix marks the model as modified even without one of the
  // modifiedFlagWords; safetyRemoved needs such a word.
  if (modified || adult || startsWithAny(n, communityHostPrefixes))
    descriptor.flags.push_back(ModelFlag::communityModified);
  if (modified) descriptor.flags.push_back(ModelFlag::safetyRemoved);
  if (adult) descriptor.flags.push_back(ModelFlag::adultRoleplay);
  if (containsAny(n, thinkingWords)) descriptor.flags.push_back(ModelFlag::thinks);
  if (n.find(embeddingWord) != std::string::npos) descriptor.flags.push_back(ModelFlag::notForChat);
  if (descriptor.isTested) descriptor.flags.push_back(ModelFlag::tested);
  return descriptor;
}

std::string displayName(std::string_view name, const std::optional<std::string>& parameterSize,
                        const std::map<std::string, std::string>& custom) {
  std::string base;
  // The lookup uses the name exactly as given, not lower-cased. A blank custom label counts as
  // none, and gpt-oss:20b then shows as High accuracy · Fast (gpt-oss:20b).
  if (const auto found = custom.find(std::string(name));
      found != custom.end() && !Text::trimWhitespace(found->second).empty())
    base = found->second;
  else
    base = describe(name, parameterSize).label;
  return base + " (" + std::string(name) + ")";
}

}  // namespace sundrelane::ModelCatalog
