#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// The searchable form of one text (a title, a line of details, a body), prepared once so that ranking a query
// against it costs a few binary searches and substring scans and never folds it again.
// A value; pure; any thread.
class SearchText {
 public:
  // The prepared form of the empty text.
  SearchText() = default;

  // Folds `text` (PaletteRanking::fold) and splits it at spaces, empty pieces dropped.
  explicit SearchText(std::string_view text);

  // The shared prepared empty text.
  static const SearchText& empty() noexcept;

  // The words joined with single spaces: no leading, trailing or doubled spaces.
  const std::string& folded() const noexcept { return folded_; }

  // The distinct words in ascending code-point (UTF-8 byte) order, as views into folded().
  std::vector<std::string_view> sortedTokens() const;

  // The number of distinct words.
  std::size_t distinctWords() const noexcept { return sorted_.size(); }

  // The words in text order, duplicates kept, for a text of at most 40 words; empty for a longer one.
  std::vector<std::string_view> tokensInOrder() const;

  // The first word when the text has between 1 and 40 words; empty otherwise.
  std::string_view firstShortWord() const noexcept;

  // Whether some word begins with `word`, or, when `word`'s stem qualifies (PaletteRanking::usefulStem),
  // with that stem. `word` is expected folded and without spaces.
  bool hasWordStarting(std::string_view word) const;

  // Whether some word begins with `prefix` itself (no stemming).
  bool hasTokenWithPrefix(std::string_view prefix) const noexcept;

  // Keeps only the distinct words, ascending and joined with single spaces, as the folded text: all a body
  // is searched by (sortedTokens, distinctWords, hasWordStarting, hasTokenWithPrefix) stays as it was,
  // in far less room than a long text takes. The words' order and repeats are gone, so it then reads as a
  // long text: tokensInOrder and firstShortWord are empty.
  void keepDistinctWords();

  // The distinct words of `text` as keepDistinctWords leaves them: the smallest form in which a long text
  // can be kept to be searched later (ofDistinctWords).
  static std::string distinctWordsOf(std::string_view text);
  // The prepared text of `words` as distinctWordsOf gives them, split without folding them again: equal
  // to SearchText(text) after keepDistinctWords.
  static SearchText ofDistinctWords(std::string_view words);

  bool operator==(const SearchText&) const = default;

 private:
  struct Token {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    bool operator==(const Token&) const = default;
  };
  std::string_view view(Token token) const noexcept { return {folded_.data() + token.start, token.length}; }

  std::string folded_;
  std::vector<Token> sorted_;  // distinct words of folded_, ascending
  bool short_ = true;          // at most 40 words
};

// How the command palette (and the notes search) decide whether a query matches an entry with a title, a line
// of details and an optional body, and how well. All functions are pure and safe on any thread.
struct PaletteRanking {
  // `text` folded for matching, independent of any locale: case folded, diacritics removed (non-spacing marks
  // after canonical decomposition) and full- and half-width forms made ordinary; then, character by
  // character, the apostrophes ' ‘ ’ are dropped and every character that is neither a letter nor a number
  // becomes one space. Spaces are neither collapsed nor trimmed: "Don’t Stop—Now" gives "dont stop now".
  static std::string fold(std::string_view text);

  // The stem of a word or tag: the first of "ations", "ation", "ings", "ing", "ies", "es", "ed", "s", "e"
  // that ends `text` and leaves more than 3 characters is removed ("ies" becomes "y"); otherwise `text`
  // unchanged. Letter case is kept.
  static std::string stem(std::string_view text);

  // The stem of `word` when it takes part in matching: it has at least 4 characters and differs from the
  // word; nothing otherwise.
  static std::optional<std::string> usefulStem(std::string_view word);

  // The query words of `text`: fold(text) split at spaces, empty pieces dropped.
  static std::vector<std::string> words(std::string_view text);

  // A query prepared once for ranking many entries: its words, their useful stems and the words joined.
  struct Query {
    explicit Query(std::vector<std::string> words);
    std::vector<std::string> words;
    std::vector<std::optional<std::string>> stems;
    std::string joined;  // the words joined with single spaces
  };

  // The entry's tier for the query, lower is better; nothing when some query word is found nowhere.
  // 0: every word starts a title word and the title begins with the query, or the query is one word that
  //    (or whose stem) starts the title's first word (titles of at most 40 words);
  // 1: every word starts a title word, directly or through its stem;
  // 2: some word is only contained inside the title;
  // 3: some word is found only in the details (starting a word, through its stem, or contained);
  // 4: some word starts a word of the body only (only when a body is given).
  // An empty query ranks 0.
  static std::optional<int> rank(const Query& query, const SearchText& title, const SearchText& details,
                                 const SearchText* text = nullptr);
  static std::optional<int> rank(const std::vector<std::string>& words, const SearchText& title,
                                 const SearchText& details, const SearchText* text = nullptr);

  // Ranks `title` and `subtitle` (empty when absent) prepared as title and details, without a body.
  static std::optional<int> rank(const std::vector<std::string>& words, std::string_view title,
                                 std::optional<std::string_view> subtitle);

  // The place of a section in the palette's order: "library" and "notes" 0, "conversations" 1, anything
  // else 2, compared in lower case.
  static int sectionOrder(std::string_view section);
};

}  // namespace sundrelane
