#include "Calendar/CalendarActions.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>

#include "Calendar/DateFinder.hpp"
#include "Palette/PaletteRanking.hpp"
#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::CalendarActions {

namespace {

char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether `text` ends with the lower-case ASCII `suffix`, letter case of `text` aside. Only ASCII letters
// lower-case to ASCII letters, so this is the test on the lower-cased text.
bool endsWithFolded(std::string_view text, std::string_view suffix) noexcept {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) { return asciiLower(a) == b; });
}

// "  " becomes " " in one pass from the left, so a run of three spaces leaves two.
std::string singledSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

std::string_view trimmedOf(std::string_view text, std::string_view characters) noexcept {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string titleWithout(std::string_view text, std::size_t cutBegin, std::size_t cutEnd) {
  std::string title = std::string(text.substr(0, cutBegin)) + std::string(text.substr(cutEnd));
  for (std::string_view closing : {" at ", " on ", " by "})
    if (endsWithFolded(title, closing)) title.erase(title.size() - closing.size());
  title = std::string(trimmedOf(singledSpaces(title), " ,.;:-"));
  if (endsWithFolded(title, " at") || endsWithFolded(title, " on")) title.erase(title.size() - 3);
  return title;
}

bool isWholeNumber(std::string_view word) noexcept {
  // from_chars reads a leading "-" itself but not a "+".
  const std::string_view number = word.starts_with('+') ? word.substr(1) : word;
  const std::string_view digits = number.starts_with('-') && number.data() == word.data() ? number.substr(1) : number;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc{} && end == number.data() + number.size();
}

// The stem of a word when it takes part in matching: four characters or more and not the word itself.
std::optional<std::string> matchingStem(const std::string& word) {
  std::string stem = PaletteRanking::stem(word);
  if (stem == word || Text::characterCount(stem) < 4) return std::nullopt;
  return stem;
}

// The message side of the match, prepared once: its distinct words and stems, sorted for prefix searches.
class MessageWords {
 public:
  explicit MessageWords(const std::vector<std::string>& words) : words_(words.begin(), words.end()) {
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    for (const std::string& word : words_)
      if (auto stem = matchingStem(word)) stems_.push_back(std::move(*stem));
    std::sort(stems_.begin(), stems_.end());
  }

  // Whether a message word starts with `todoWord` or its stem, or `todoWord` starts with a message word or a
  // message word's stem.
  bool matches(const std::string& todoWord) const {
    if (hasWordStartingWith(todoWord)) return true;
    if (auto stem = matchingStem(todoWord); stem && hasWordStartingWith(*stem)) return true;
    // Every character-boundary prefix of the to-do word, looked up whole.
    const std::vector<std::string_view> characters = Text::characters(todoWord);
    std::size_t length = 0;
    for (std::string_view character : characters) {
      length += character.size();
      const std::string_view prefix(todoWord.data(), length);
      if (std::binary_search(words_.begin(), words_.end(), prefix, std::less<>()) ||
          std::binary_search(stems_.begin(), stems_.end(), prefix, std::less<>()))
        return true;
    }
    return false;
  }

 private:
  bool hasWordStartingWith(std::string_view prefix) const {
    const auto found = std::lower_bound(words_.begin(), words_.end(), prefix, std::less<>());
    return found != words_.end() && std::string_view(*found).starts_with(prefix);
  }

  std::vector<std::string> words_;
  std::vector<std::string> stems_;
};

}  // namespace

bool hasTime(std::string_view text) {
  static const Regex clock(
      R"((?<!\p{L})(?:noon|midnight)(?!\p{L})|\d{1,2}(:\d{2})?\s?(a\.?m\.?|p\.?m\.?)|\b\d{1,2}:\d{2}\b)");
  return clock.contains(Text::lowercased(text));
}

ProposedEvent event(std::string_view todoText, Date now, const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  ProposedEvent proposed{Text::trimWhitespaceAndNewlines(todoText), cursor.startOfDay(now), {}, true};
  if (const std::optional<DateFinder::Found> found = DateFinder::first(todoText, now, calendar)) {
    const std::size_t cutBegin = Text::utf8OffsetOf(todoText, found->range.location);
    const std::size_t cutEnd = Text::utf8OffsetOf(todoText, found->range.end());
    const bool timed = hasTime(todoText.substr(cutBegin, cutEnd - cutBegin));
    proposed.start = timed ? found->date : cursor.startOfDay(found->date);
    proposed.title = titleWithout(todoText, cutBegin, cutEnd);
    if (proposed.title.empty()) proposed.title = std::string(todoText);
    if (timed) {
      proposed.end = proposed.start + std::chrono::hours{1};
      proposed.allDay = false;
      return proposed;
    }
  }
  // To the start of the next local day, which a skipped midnight can put less than 24 hours later.
  proposed.end = cursor.startOfNextDay(proposed.start).value_or(proposed.start);
  return proposed;
}

const std::unordered_set<std::string>& stopWords() {
  static const std::unordered_set<std::string> words{
      "the", "a",        "an",   "to",    "of",      "my",   "me",   "on",     "at",   "in",
      "for", "and",      "or",   "move",  "put",     "add",  "calendar", "todo", "to-do", "do",
      "list", "instead", "from", "please", "it",     "that", "this", "with",   "is",   "be"};
  return words;
}

std::vector<std::string> significantWords(std::string_view foldedText) {
  std::vector<std::string> words;
  std::size_t begin = 0;
  while (begin < foldedText.size()) {
    const std::size_t space = std::min(foldedText.find(' ', begin), foldedText.size());
    const std::string_view word = foldedText.substr(begin, space - begin);
    begin = space + 1;
    if (word.empty() || Text::characterCount(word) < 2 || isWholeNumber(word)) continue;
    std::string owned(word);
    if (!stopWords().contains(owned)) words.push_back(std::move(owned));
  }
  return words;
}

std::optional<TodoItem> todoToMove(std::string_view message, const std::vector<TodoItem>& todos) {
  const std::string folded = PaletteRanking::fold(message);
  if (folded.find("calendar") == std::string::npos) return std::nullopt;
  const MessageWords messageWords(significantWords(folded));

  const TodoItem* best = nullptr;
  std::size_t bestScore = 0;
  bool tie = false;
  for (const TodoItem& todo : todos) {
    if (todo.done) continue;
    const std::vector<std::string> words = significantWords(PaletteRanking::fold(todo.text));
    const auto score = static_cast<std::size_t>(
        std::count_if(words.begin(), words.end(), [&](const std::string& word) { return messageWords.matches(word); }));
    if (!(score >= 2 || (score == 1 && words.size() < 3))) continue;
    if (score > bestScore) {
      best = &todo;
      bestScore = score;
      tie = false;
    } else if (score == bestScore) {
      tie = true;
    }
  }
  if (tie || !best) return std::nullopt;
  return *best;
}

}  // namespace sundrelane::CalendarActions
