#include "Guard/PIIDetector.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <new>
#include <optional>
#include <string_view>

#include <unicode/uchar.h>

#include "Guard/AddressFinder.hpp"
#include "Guard/LanguageGuess.hpp"
#include "Guard/NameFinder.hpp"
#include "Guard/TermMatcher.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

PIIDetector::Rule rule(PIIKind kind, std::string_view pattern, std::size_t group = 0,
                       std::function<bool(std::string_view)> validate = {}, std::string_view requiredText = {}) {
  return PIIDetector::Rule{kind, Regex(pattern), group, std::move(validate), requiredText, {}, {}};
}

PIIDetector::Rule keyRule(std::string_view pattern, std::string_view prefix) {
  return rule(PIIKind::secret, pattern, 0, {}, prefix);
}

PIIDetector::Rule scannedRule(PIIKind kind, std::string_view pattern, std::string_view requiredText,
                              PIIDetector::Scanner scanner) {
  PIIDetector::Rule row = rule(kind, pattern, 0, {}, requiredText);
  row.scanner = std::move(scanner);
  return row;
}

PIIDetector::Rule startedRule(PIIDetector::Rule row, PIIDetector::Starts starts) {
  row.starts = std::move(starts);
  return row;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiAlnum(char16_t c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9'); }
bool isLocalPart(char16_t c) {
  return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}
bool isDomainLabel(char16_t c) { return isAsciiAlnum(c) || c == u'-'; }

bool holdsAt(const icu::UnicodeString& text, int32_t at, std::u16string_view piece) {
  if (at < 0 || at + static_cast<int32_t>(piece.size()) > text.length()) return false;
  for (std::size_t i = 0; i < piece.size(); ++i)
    if (text.charAt(at + static_cast<int32_t>(i)) != piece[i]) return false;
  return true;
}

// Where a PEM armour line that starts at `at` with `head` ("-----BEGIN " or "-----END ") ends, when its label
// (capitals and spaces) ends in PRIVATE KEY and "-----" closes it. Reads the label once.
std::optional<int32_t> keyArmourEnd(const icu::UnicodeString& text, int32_t at, std::u16string_view head) {
  if (!holdsAt(text, at, head)) return std::nullopt;
  const int32_t labelStart = at + static_cast<int32_t>(head.size());
  int32_t end = labelStart;
  while (end < text.length() && ((text.charAt(end) >= u'A' && text.charAt(end) <= u'Z') || text.charAt(end) == u' '))
    ++end;
  static constexpr std::u16string_view label = u"PRIVATE KEY";
  const auto labelLength = static_cast<int32_t>(label.size());
  if (end - labelStart < labelLength || !holdsAt(text, end - labelLength, label) || !holdsAt(text, end, u"-----"))
    return std::nullopt;
  return end + 5;
}

// Whether the scalar that holds UTF-16 unit `at` is a letter or a number of any script.
bool letterOrNumberAt(const icu::UnicodeString& text, int32_t at) {
  if (at < 0 || at >= text.length()) return false;
  return (U_MASK(u_charType(text.char32At(at))) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The findings of one scan in the order found, with an index of their ranges for the overlap test. The
// collected ranges never overlap one another, so the one starting last before a range's end is the only
// one that can overlap it.
class Collected {
 public:
  bool overlaps(Text::Range range) const {
    if (range.length == 0) return false;
    auto next = starts_.lower_bound(range.end());
    if (next == starts_.begin()) return false;
    --next;
    return next->second > range.location;
  }

  void add(PIIKind kind, Text::Range range, std::string text) {
    if (range.length > 0) starts_.emplace(range.location, range.end());
    findings_.push_back(PIIFinding{kind, std::move(text), range});
  }

  std::vector<PIIFinding> take() { return std::move(findings_); }

 private:
  std::map<std::size_t, std::size_t> starts_;  // location -> end
  std::vector<PIIFinding> findings_;
};

std::string textOf(const icu::UnicodeString& text, Text::Range range) {
  return Text::fromUnicodeString(
      icu::UnicodeString(text, static_cast<int32_t>(range.location), static_cast<int32_t>(range.length)));
}

}  // namespace

struct PIIDetector::CompiledTerms {
  std::vector<std::string> sourceTerms;  // hideList.terms as they were compiled
  std::size_t count = 0;                 // clean terms, longest first: the matcher's term indices
  TermMatcher matcher;

  explicit CompiledTerms(const HideList& list) : CompiledTerms(list.terms, list.cleanTerms()) {}

  CompiledTerms(std::vector<std::string> source, const std::vector<std::string>& clean)
      : sourceTerms(std::move(source)), count(clean.size()), matcher(clean) {}

  // Each term's matches as its own case-insensitive pattern, with no letter or digit of any script touching
  // it, would find them: left to right, each from the end of the one before. Indexed by term.
  std::vector<std::vector<Text::Range>> matches(const icu::UnicodeString& text) const {
    std::vector<std::vector<Text::Range>> byTerm(count);
    for (const TermMatcher::Occurrence& occurrence : matcher.occurrences(text)) {
      const auto start = static_cast<int32_t>(occurrence.range.location);
      const auto end = static_cast<int32_t>(occurrence.range.end());
      if (letterOrNumberAt(text, start - 1) || letterOrNumberAt(text, end)) continue;
      byTerm[occurrence.term].push_back(occurrence.range);
    }
    for (std::vector<Text::Range>& ranges : byTerm) {
      std::stable_sort(ranges.begin(), ranges.end(),
                       [](const Text::Range& a, const Text::Range& b) { return a.location < b.location; });
      std::size_t from = 0;
      std::erase_if(ranges, [&](const Text::Range& range) {
        if (range.location < from) return true;
        from = range.end();
        return false;
      });
    }
    return byTerm;
  }
};

const std::vector<PIIDetector::Rule>& PIIDetector::rules() {
  // Vendor key prefixes as their owners publish them. The IBAN row comes before the card row so that an
  // IBAN written without spaces is not claimed as a card number when its digits happen to pass the Luhn
  // test. An IPv4 address may end a sentence or stand before a comma; only a further ".digit" makes it part
  // of a longer dotted run. Digits after a "+" country code and a separator are not a North American
  // number of their own ("+7 495 123 4567"): the international row takes the whole.
  static const std::vector<Rule> table{
      scannedRule(PIIKind::secret, R"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z ]*PRIVATE KEY-----)",
                  "PRIVATE KEY-----", privateKeyMatches),
      keyRule(R"(\bsk-ant-[A-Za-z0-9_\-]{20,})", "sk-ant-"),
      keyRule(R"(\bsk-[A-Za-z0-9_\-]{20,})", "sk-"),
      keyRule(R"(\bAKIA[A-Z0-9]{16}\b)", "AKIA"),
      keyRule(R"(\bgh[pousr]_[A-Za-z0-9]{36,}\b)", "gh"),
      keyRule(R"(\bgithub_pat_[A-Za-z0-9_]{50,}\b)", "github_pat_"),
      keyRule(R"(\bxox[abprs]-[A-Za-z0-9\-]{10,})", "xox"),
      keyRule(R"(\bAIza[A-Za-z0-9_\-]{35}\b)", "AIza"),
      keyRule(R"(\beyJ[A-Za-z0-9_\-]{8,}\.eyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})", "eyJ"),
      startedRule(rule(PIIKind::secret,
                       R"((?i)\b(?:password|passwd|pwd|secret|api[_\-]?key|access[_\-]?token|auth[_\-]?token|token)\b\s*[:=]\s*["']?([^\s"']{6,}))",
                       1),
                  assignmentStarts),
      rule(PIIKind::ssn, R"((?<![\d-])(?!000|666|9\d\d)\d{3}-(?!00)\d{2}-(?!0000)\d{4}(?![\d-]))"),
      rule(PIIKind::iban, R"(\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]{4}){2,7}(?:[ ]?[A-Z0-9]{1,4})?\b)", 0, ibanValid),
      rule(PIIKind::creditCard, R"((?<![\d-])(?:\d[ -]?){12,18}\d(?![\d-]))", 0, luhnValid),
      scannedRule(PIIKind::email, R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})", "@",
                  emailMatches),
      rule(PIIKind::phone, R"((?<![\d.])(?<!\+\d{1,3}[\s.\-])(?:\+?1[\s.\-]?)?(?:\(\d{3}\)\s?|\d{3}[\s.\-])\d{3}[\s.\-]\d{4}(?![\d]))"),
      rule(PIIKind::phone, R"((?<![\d.])\+\d{1,3}[\s.\-]?\d{1,4}(?:[\s.\-]?\d{2,4}){2,4}(?![\d]))"),
      rule(PIIKind::ipAddress, R"((?<![\d.])(?:\d{1,3}\.){3}\d{1,3}(?!\d|\.\d))", 0, ipv4Valid),
  };
  return table;
}

PIIDetector::PIIDetector(bool findNames, HideList hideList)
    : findNames(findNames),
      hideList(std::move(hideList)),
      findAddresses(findNames),
      compiledTerms_(std::make_shared<const CompiledTerms>(this->hideList)) {}

std::vector<PIIFinding> PIIDetector::scan(std::string_view text) const {
  if (text.empty()) return {};
  const Regex::Subject subject(text);
  const icu::UnicodeString& utf16 = subject.utf16();
  Collected collected;

  for (const Rule& row : rules()) {
    if (!row.requiredText.empty() && text.find(row.requiredText) == std::string_view::npos) continue;
    if (row.scanner) {
      for (const Text::Range& range : row.scanner(utf16)) {
        if (collected.overlaps(range)) continue;
        std::string found = textOf(utf16, range);
        if (row.validate && !row.validate(found)) continue;
        collected.add(row.kind, range, std::move(found));
      }
      continue;
    }
    std::vector<Regex::Match> matches;
    try {
      matches = row.starts ? row.regex.matchesStartingAt(subject, row.starts(utf16)) : row.regex.allMatches(subject);
    } catch (const RegexError&) {
      continue;  // the engine gave up on this text; the other rows still run
    }
    for (const Regex::Match& match : matches) {
      const Text::Range range = match.range(row.group);
      if (!range.found() || collected.overlaps(range)) continue;
      std::string found = match.text(row.group);
      if (row.validate && !row.validate(found)) continue;
      collected.add(row.kind, range, std::move(found));
    }
  }

  if (findAddresses) {
    for (const EntityMatch& match : AddressFinder::shared().find(utf16, "en"))
      if (!collected.overlaps(match.range)) collected.add(match.kind, match.range, textOf(utf16, match.range));
  }

  // A detector whose list was changed after it was made compiles that list's terms for this scan alone.
  std::shared_ptr<const CompiledTerms> terms = compiledTerms_;
  if (!terms || terms->sourceTerms != hideList.terms) terms = std::make_shared<const CompiledTerms>(hideList);
  for (const std::vector<Text::Range>& ranges : terms->matches(utf16))
    for (const Text::Range& range : ranges)
      if (!collected.overlaps(range)) collected.add(PIIKind::listedTerm, range, textOf(utf16, range));

  if (findNames) {
    std::vector<std::string> languages{"en"};
    if (auto dominant = LanguageGuess::dominantLanguage(text); dominant && *dominant != "en")
      languages.push_back(*dominant);
    for (const std::string& language : languages)
      for (const EntityMatch& match : NameFinder::shared().find(utf16, language))
        if (!collected.overlaps(match.range)) collected.add(match.kind, match.range, textOf(utf16, match.range));
  }

  std::vector<PIIFinding> findings = collected.take();
  if (const std::set<std::string> neverHide = hideList.neverHideSet(); !neverHide.empty()) {
    std::erase_if(findings, [&](const PIIFinding& finding) {
      return canBeSuppressedByNeverHide(finding.kind) && neverHide.contains(Text::lowercased(finding.text));
    });
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const PIIFinding& a, const PIIFinding& b) { return a.range.location < b.range.location; });
  return findings;
}

bool luhnValid(std::string_view text) noexcept {
  try {
    std::vector<int> digits;
    for (std::string_view character : Text::characters(text))
      if (auto value = Text::wholeNumberValue(character); value && *value >= 0 && *value <= 9)
        digits.push_back(static_cast<int>(*value));
    if (digits.size() < 13 || digits.size() > 19) return false;
    if (std::all_of(digits.begin(), digits.end(), [&](int d) { return d == digits.front(); })) return false;
    int sum = 0;
    for (std::size_t position = 0; position < digits.size(); ++position) {
      int digit = digits[digits.size() - 1 - position];
      if (position % 2 == 1) {
        digit *= 2;
        if (digit > 9) digit -= 9;
      }
      sum += digit;
    }
    return sum % 10 == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool ibanValid(std::string_view text) noexcept {
  std::string compact;
  for (char c : text)
    if (c != ' ') compact.push_back(c);
  if (compact.size() < 15 || compact.size() > 34) return false;
  std::rotate(compact.begin(), compact.begin() + 4, compact.end());
  int remainder = 0;
  for (char c : compact) {
    int value;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'A' && c <= 'Z') value = c - 55;
    else return false;
    remainder = value >= 10 ? (remainder * 100 + value) % 97 : (remainder * 10 + value) % 97;
  }
  return remainder == 1;
}

std::vector<Text::Range> emailMatches(const icu::UnicodeString& text) {
  constexpr int32_t localLimit = 64, domainLimit = 255;
  std::vector<Text::Range> matches;
  const int32_t length = text.length();
  int32_t from = 0;  // where the last match ended: a match starts no earlier
  for (int32_t at = text.indexOf(u'@', from); at >= 0; at = text.indexOf(u'@', std::max(from, at + 1))) {
    int32_t start = at;
    while (start > from && at - start < localLimit && isLocalPart(text.charAt(start - 1))) --start;
    if (start == at) continue;
    // The domain: labels between single dots; the match ends after the leading letters of the last label
    // past the first that starts with at least two letters (where the pattern's backtracking settles).
    const int32_t limit = std::min(length, at + 1 + domainLimit);
    int32_t position = at + 1;
    while (position < limit && isDomainLabel(text.charAt(position))) ++position;
    if (position == at + 1) continue;
    int32_t end = -1;
    while (position + 1 < limit && text.charAt(position) == u'.' && isDomainLabel(text.charAt(position + 1))) {
      const int32_t label = position + 1;
      int32_t letters = label;
      while (letters < limit && isAsciiLetter(text.charAt(letters))) ++letters;
      if (letters - label >= 2) end = letters;
      position = letters;
      while (position < limit && isDomainLabel(text.charAt(position))) ++position;
    }
    if (end < 0) continue;
    matches.push_back(Text::Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
    from = end;
  }
  return matches;
}

std::vector<Text::Range> privateKeyMatches(const icu::UnicodeString& text) {
  // Every END line first, in order; each BEGIN line then takes the nearest one after it.
  static const icu::UnicodeString beginMark(u"-----BEGIN "), endMark(u"-----END ");
  std::vector<std::pair<int32_t, int32_t>> footers;  // start, end
  for (int32_t at = text.indexOf(endMark, 0); at >= 0; at = text.indexOf(endMark, at + 1))
    if (auto end = keyArmourEnd(text, at, u"-----END ")) footers.emplace_back(at, *end);
  std::vector<Text::Range> matches;
  auto footer = footers.begin();
  int32_t from = 0;
  for (int32_t at = text.indexOf(beginMark, from); at >= 0; at = text.indexOf(beginMark, std::max(from, at + 1))) {
    const std::optional<int32_t> headerEnd = keyArmourEnd(text, at, u"-----BEGIN ");
    if (!headerEnd) continue;
    while (footer != footers.end() && footer->first < *headerEnd) ++footer;
    if (footer == footers.end()) break;  // no END line follows this one, nor any later BEGIN line
    matches.push_back(Text::Range{static_cast<std::size_t>(at), static_cast<std::size_t>(footer->second - at)});
    from = footer->second;
  }
  return matches;
}

std::vector<int32_t> assignmentStarts(const icu::UnicodeString& text) {
  // "access_token": no keyword is longer, and matching without case lets no text unit stand for less than one
  // of its letters.
  constexpr int32_t longestKeyword = 12;
  std::vector<int32_t> starts;
  int32_t listed = 0;  // positions before this one are listed already
  for (int32_t at = 0; at < text.length(); ++at) {
    if (text.charAt(at) != u':' && text.charAt(at) != u'=') continue;
    int32_t keywordEnd = at;
    while (keywordEnd > 0 && u_isUWhiteSpace(text.charAt(keywordEnd - 1))) --keywordEnd;
    for (int32_t start = std::max({0, keywordEnd - longestKeyword, listed}); start < keywordEnd; ++start)
      starts.push_back(start);
    listed = std::max(listed, keywordEnd);
  }
  return starts;
}

bool ipv4Valid(std::string_view text) noexcept {
  std::vector<long> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view piece = text.substr(start, dot - start);
    long value = 0;
    if (!piece.empty()) {
      auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
      if (error == std::errc() && end == piece.data() + piece.size()) numbers.push_back(value);
    }
    start = dot + 1;
  }
  if (numbers.size() != 4) return false;
  for (long n : numbers)
    if (n < 0 || n > 255) return false;
  return text != "0.0.0.0" && !text.starts_with("127.");
}

}  // namespace sundrelane
