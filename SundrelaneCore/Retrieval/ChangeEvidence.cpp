/*
 * Ties added text to a conversation by comparing sets of distinct words. `words` feeds both tests:
 * `sourceSentence` counts the overlap between the added text and each sentence of the
 * conversation, while `looksSteered` first looks for the page's name and then for overlap with its
 * body. Sentence boundaries come from ICU, and lengths are counted in characters, not bytes. The
 * one piece of shared state is the stop word set, built on first use and constant afterwards.
 */
#include "Retrieval/ChangeEvidence.hpp"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Platform/Text.hpp"

namespace sundrelane::ChangeEvidence {

namespace {

constexpr std::size_t maxSourceCharacters = 220;

// The first scalar alone decides, so marks that follow a letter within the same character do not
// break a run.
bool isWordCharacter(std::string_view character) noexcept {
  const char32_t scalar = Text::firstScalar(character);
  return Text::isLetter(scalar) || Text::isNumber(scalar);
}

std::vector<std::string> sentences(std::string_view text) {
  const icu::UnicodeString unicode = Text::toUnicodeString(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) throw std::runtime_error("sentence break iterator");
  // The iterator reads `unicode` in place and its offsets are positions in that string, so the
  // string must stay unchanged and pieces are cut from it, not from the UTF-8 input.
  breaks->setText(unicode);
  std::vector<std::string> found;
  std::int32_t start = breaks->first();
  // For an empty text the first `next` already gives DONE, and the result is empty.
  for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
    icu::UnicodeString piece;
    unicode.extractBetween(start, end, piece);
    found.push_back(Text::trimWhitespaceAndNewlines(Text::fromUnicodeString(piece)));
  }
  return found;
}

std::string withBlanksForDashes(std::string text) {
  std::replace(text.begin(), text.end(), '-', ' ');
  return text;
}

}  // namespace

const std::set<std::string, std::less<>>& stop() {
  // "dont" matches only the spelling without an apostrophe; "don't" splits into "don" and "t",
  // both too short to be kept.
  static const std::set<std::string, std::less<>> words = {
      "that",  "this",  "with",   "from",  "have",    "will",  "they",  "them",   "their", "there",
      "then",  "than",  "what",   "when",  "your",    "about", "would", "could",  "should", "been",
      "were",  "which", "into",   "also",  "just",    "some",  "more",  "very",   "only",  "like",
      "does",  "dont",  "because", "these", "those",  "other", "after", "before", "while", "where"};
  return words;
}

std::set<std::string> words(std::string_view text) {
  const std::string lower = Text::lowercased(text);
  std::set<std::string> kept;
  std::string run;
  std::size_t runLength = 0;
  const auto finish = [&] {
    // Length is counted in characters: "été" takes five bytes but has three characters, so it is
    // dropped.
    if (runLength >= 4 && !stop().contains(run)) kept.insert(run);
    run.clear();
    runLength = 0;
  };
  for (const std::string_view character : Text::characters(lower)) {
    if (isWordCharacter(character)) {
      run += character;
      ++runLength;
    } else {
      finish();
    }
  }
  // A text may end inside a word; without this call its last run would be lost.
  finish();
  return kept;
}

std::optional<std::string> sourceSentence(std::string_view added, std::string_view conversation) {
  const std::set<std::string> wanted = words(added);
  if (wanted.empty()) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestCount = 0;
  for (std::string& sentence : sentences(conversation)) {
    const std::set<std::string> own = words(sentence);
    const std::size_t shared = static_cast<std::size_t>(
        std::count_if(own.begin(), own.end(), [&](const std::string& word) { return wanted.contains(word); }));
    // Strictly greater keeps the earliest sentence on a tie, and starting from 0 rules out
    // sentences that share nothing. Counts of 1, 2, 2 choose the second sentence.
    if (shared > bestCount) {
      bestCount = shared;
      best = std::move(sentence);
    }
  }
  // Cut only after the choice, so words past the limit still count towards the overlap.
  if (best && Text::characterCount(*best) > maxSourceCharacters)
    best = Text::prefixCharacters(*best, maxSourceCharacters) + "…";
  return best;
}

bool looksSteered(std::string_view added, const Page& page, const PageID& pageID, std::string_view conversation) {
  const std::string said = Text::lowercased(conversation);
  const std::string title = Text::lowercased(page.title);
  const std::string pageName = withBlanksForDashes(pageID.components.empty() ? std::string() : pageID.components.back());
  const bool named = (!title.empty() && said.find(title) != std::string::npos) ||
                     said.find(pageName) != std::string::npos;
  if (!named) return false;

  std::set<std::string> nameWords = words(page.title);
  nameWords.merge(words(pageName));
  const std::set<std::string> oldWords = words(page.body);
  // Words of the name prove nothing about the subject. For a page titled "Garden" whose body
  // mentions garden and tomatoes, adding "garden budget" gives true, while "garden tomatoes" gives
  // false through "tomatoes".
  for (const std::string& word : words(added))
    if (!nameWords.contains(word) && oldWords.contains(word)) return false;
  return true;
}

}  // namespace sundrelane::ChangeEvidence
