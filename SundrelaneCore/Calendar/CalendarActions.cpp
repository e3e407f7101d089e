#include "Calendar/CalendarActions.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "Calendar/DateFinder.hpp"
#include "Palette/PaletteRanking.hpp"
#include "Platform/Json.hpp"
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

// The message side of the match, prepared once: its distinct words, and those words together with their
// stems, each sorted for prefix searches. Matching a to-do word costs time in proportion to its length
// times the logarithm of the message's word count, however long the words are.
class MessageWords {
 public:
  explicit MessageWords(const std::vector<std::string>& words) : words_(words.begin(), words.end()) {
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    wordsAndStems_ = words_;
    for (const std::string& word : words_)
      if (auto stem = matchingStem(word)) wordsAndStems_.push_back(std::move(*stem));
    std::sort(wordsAndStems_.begin(), wordsAndStems_.end());
  }

  // Whether a message word starts with `todoWord` or its stem, or `todoWord` starts with a message word or a
  // message word's stem.
  bool matches(const std::string& todoWord) const {
    if (hasWordStartingWith(todoWord)) return true;
    if (auto stem = matchingStem(todoWord); stem && hasWordStartingWith(*stem)) return true;
    return startsWithWordOrStem(todoWord);
  }

 private:
  bool hasWordStartingWith(std::string_view prefix) const {
    const auto found = std::lower_bound(words_.begin(), words_.end(), prefix, std::less<>());
    return found != words_.end() && std::string_view(*found).starts_with(prefix);
  }

  // Whether some message word or stem is a prefix of `todoWord` that ends between two of its characters.
  // Walks the word byte by byte, narrowing the sorted list to the entries that share the bytes read so far;
  // an entry as long as the bytes read sorts first among them.
  bool startsWithWordOrStem(std::string_view todoWord) const {
    auto low = wordsAndStems_.begin(), high = wordsAndStems_.end();
    std::vector<std::size_t> ends;  // the character ends of todoWord, found on first need
    const auto endsACharacter = [&](std::size_t length) {
      if (ends.empty()) {
        std::size_t end = 0;
        for (std::string_view character : Text::characters(todoWord)) ends.push_back(end += character.size());
      }
      return std::binary_search(ends.begin(), ends.end(), length);
    };
    for (std::size_t read = 0; low != high; ++read) {
      if (read > 0 && low->size() == read && endsACharacter(read)) return true;
      if (read == todoWord.size()) return false;
      const auto byte = static_cast<unsigned char>(todoWord[read]);
      const auto byteAt = [read](const std::string& entry) {
        return entry.size() > read ? static_cast<int>(static_cast<unsigned char>(entry[read])) : -1;
      };
      low = std::partition_point(low, high, [&](const std::string& entry) { return byteAt(entry) < byte; });
      high = std::partition_point(low, high, [&](const std::string& entry) { return byteAt(entry) == byte; });
    }
    return false;
  }

  std::vector<std::string> words_;
  std::vector<std::string> wordsAndStems_;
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

namespace sundrelane::CalendarActions {

namespace {

// One entry of the answer as decoded; absent and null are alike.
struct EventEntry {
  std::optional<std::string> title;
  std::optional<std::string> start;
  std::optional<std::int64_t> minutes;
  std::optional<bool> allDay;
};

// The entries, or nothing when the answer does not have the shape.
std::optional<std::vector<EventEntry>> decodeEvents(std::string_view json) {
  const std::optional<nlohmann::json> parsed = Json::parse(json);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto events = parsed->find("events");
  if (events == parsed->end() || !events->is_array()) return std::nullopt;
  std::vector<EventEntry> entries;
  for (const nlohmann::json& item : *events) {
    if (!item.is_object()) return std::nullopt;
    EventEntry entry;
    const auto present = [&](const char* key) -> const nlohmann::json* {
      const auto found = item.find(key);
      return found == item.end() || found->is_null() ? nullptr : &*found;
    };
    for (const auto& [key, field] : {std::pair{"title", &entry.title}, std::pair{"start", &entry.start}}) {
      if (const nlohmann::json* value = present(key)) {
        if (!value->is_string()) return std::nullopt;
        *field = value->get<std::string>();
      }
    }
    if (const nlohmann::json* value = present("minutes")) {
      if (value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        entry.minutes = value->get<std::int64_t>();
      } else if (value->is_number_float()) {
        // A whole number written with a fraction part still reads as that number.
        const double number = value->get<double>();
        if (number != std::floor(number) || number < -9.2e18 || number > 9.2e18) return std::nullopt;
        entry.minutes = static_cast<std::int64_t>(number);
      } else {
        return std::nullopt;
      }
    }
    if (const nlohmann::json* value = present("allDay")) {
      if (!value->is_boolean()) return std::nullopt;
      entry.allDay = value->get<bool>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The number written with exactly the ASCII digits of `text`.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Written {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// "yyyy-MM-dd", and with `timed` "yyyy-MM-ddTHH:mm", each field in range.
std::optional<Written> readWritten(std::string_view text, bool timed) {
  if (text.size() != (timed ? 16u : 10u) || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4)), month = digits(text.substr(5, 2)), day = digits(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                         std::chrono::day(unsigned(*day))};
  if (!date.ok()) return std::nullopt;
  Written written{*year, *month, *day, 0, 0};
  if (!timed) return written;
  if (text[10] != 'T' || text[13] != ':') return std::nullopt;
  const auto hour = digits(text.substr(11, 2)), minute = digits(text.substr(14, 2));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  written.hour = *hour;
  written.minute = *minute;
  return written;
}

}  // namespace

std::vector<ProposedEvent> parseEvents(std::string_view json, Date now, const LocalCalendar& calendar) {
  const std::optional<std::vector<EventEntry>> entries = decodeEvents(json);
  if (!entries) return {};
  LocalCalendar::Cursor cursor(calendar);
  const std::optional<Date> earliest = cursor.adding(CalendarUnit::day, -1, now);
  const std::optional<Date> latest = cursor.adding(CalendarUnit::year, 2, now);
  if (!earliest || !latest) return {};
  std::vector<ProposedEvent> events;
  const std::size_t count = std::min(entries->size(), maxEventEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const EventEntry& entry = (*entries)[i];
    std::string title = Text::trimWhitespaceAndNewlines(entry.title.value_or(""));
    if (title.empty() || Text::characterCount(title) > 200) continue;
    if (!entry.start) continue;
    const std::string start = Text::trimWhitespace(*entry.start);
    const bool allDay = entry.allDay.value_or(false) || Text::characterCount(start) == 10;
    const std::size_t wanted = allDay ? 10 : 16;
    if (start.size() < wanted) continue;
    const std::optional<Written> written = readWritten(std::string_view(start).substr(0, wanted), !allDay);
    if (!written) continue;
    const std::optional<Date> read =
        allDay ? cursor.startOfDay(written->year, written->month, written->day)
               : cursor.wallTime(written->year, written->month, written->day, written->hour, written->minute);
    if (!read || *read < *earliest || *read > *latest) continue;
    if (allDay) {
      const std::optional<Date> end = cursor.adding(CalendarUnit::day, 1, *read);
      if (!end) continue;
      events.push_back({std::move(title), cursor.startOfDay(*read), *end, true});
    } else {
      const std::int64_t minutes =
          std::clamp(entry.minutes.value_or(defaultEventMinutes), minEventMinutes, maxEventMinutes);
      events.push_back({std::move(title), *read, *read + std::chrono::minutes(minutes), false});
    }
  }
  return events;
}

}  // namespace sundrelane::CalendarActions
