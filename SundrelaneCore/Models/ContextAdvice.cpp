/*
 * Builds the too-large messages as plain text. Each public function passes its fixed wording and
 * its arguments to concat and ends with biggerModels, so the model list follows a line feed and
 * closes the message. Only documentTooLarge shows token counts, which go through grouped first.
 */
#include "Models/ContextAdvice.hpp"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cstring>

#include "Platform/Text.hpp"

namespace sundrelane::ContextAdvice {

namespace {

// Whole numbers in the user's locale. The C locale (ICU's en_US_POSIX or root) groups no digits, so it
// gets English grouping instead.
std::string grouped(long long value) {
  // Built on the first call and then kept, so a later change of the default locale does not alter
  // the grouping.
  static const icu::number::LocalizedNumberFormatter formatter = [] {
    icu::Locale locale = icu::Locale::getDefault();
    // Both tests are needed: root has an empty language, while en_US_POSIX has the language en and
    // shows itself only by its variant.
    if (std::strlen(locale.getLanguage()) == 0 || std::strcmp(locale.getVariant(), "POSIX") == 0)
      locale = icu::Locale("en");
    return icu::number::NumberFormatter::withLocale(locale);
  }();
  UErrorCode status = U_ZERO_ERROR;
  // ICU calls do nothing once status holds a failure, so the one check below covers both
  // formatting and conversion.
  const icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
  if (U_FAILURE(status)) return std::to_string(value);
  return Text::fromUnicodeString(text);
}

// The views may point into temporaries such as the result of grouped, which live until the
// caller's full expression ends; the text is therefore copied out here before returning.
std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

std::string documentTooLarge(std::string_view name, long long estimatedTokens, long long limit,
                             std::string_view modelName) {
  return concat({"\u201C", name, "\u201D is about ", grouped(estimatedTokens), " tokens, which is too large for ",
                 modelName, " on this computer, which can hold about ", grouped(limit),
                 " tokens in a conversation. Switch the model in the header to one with a bigger window, or "
                 "attach a shorter document.",
                 "\n", "Models that can take a document this size:", "\n", biggerModels});
}

std::string saveTooLarge(std::string_view modelName) {
  return concat({"Even after trimming, this conversation and its documents were too much for ", modelName,
                 " to read in one go. Remove a document, save from a shorter conversation, or switch the model "
                 "used for saving (Settings \u2192 Library) to one with a bigger window:",
                 "\n", biggerModels});
}

std::string promptTooLong(std::string_view modelName, bool hasDocuments) {
  // Removing a document is suggested only when one is attached.
  if (hasDocuments)
    return concat({"The attached document(s) and this conversation are too large for ", modelName,
                   " on this computer. Remove a document, start a new conversation, or switch the model in the "
                   "header to one with a bigger window:",
                   "\n", biggerModels});
  return concat({"This conversation is too long for ", modelName,
                 "'s memory limit on this computer. Start a new conversation, or switch to a model with a bigger "
                 "window:",
                 "\n", biggerModels});
}

}  // namespace sundrelane::ContextAdvice
