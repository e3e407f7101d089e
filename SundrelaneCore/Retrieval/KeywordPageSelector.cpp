#include "Retrieval/KeywordPageSelector.hpp"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "Platform/Text.hpp"
#include "Retrieval/StopWords.hpp"

namespace sundrelane {
namespace {

bool isASCIIAlphanumeric(unsigned char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerASCII(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Calls `visit(word, characters)` for every run of word characters of `text`, in order: `word` lower-cased
// and in NFC, `characters` its length in characters. Short runs and stop words are passed too; callers
// filter. An all-ASCII run is offered to `wanted(byteLength, firstLowerCaseByte)` first and skipped
// unless it says yes, so callers looking for a few words lower-case only the runs that could be one.
//
// ASCII separators always stand between two characters (no mark or joiner is ASCII), so the text is cut
// at them first; a piece holding any other byte goes through the full rules: lower case, characters,
// letters and numbers by their first scalar, NFC.
template <typename Wanted, typename Visit>
void forEachRun(std::string_view text, Wanted&& wanted, Visit&& visit) {
  std::string word;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 && !isASCIIAlphanumeric(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    bool ascii = true;
    for (; i < n; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b >= 0x80)
        ascii = false;
      else if (!isASCIIAlphanumeric(b))
        break;
    }
    const std::string_view piece = text.substr(start, i - start);
    if (ascii) {
      if (!wanted(piece.size(), lowerASCII(piece.front()))) continue;
      word.assign(piece);
      for (char& ch : word) ch = lowerASCII(ch);
      visit(std::string_view(word), piece.size());
      continue;
    }
    const std::string lower = Text::lowercased(piece);
    const std::vector<std::string_view> characters = Text::characters(lower);
    std::size_t k = 0;
    while (k < characters.size()) {
      const auto isWordCharacter = [](std::string_view character) {
        const char32_t first = Text::firstScalar(character);
        return Text::isLetter(first) || Text::isNumber(first);
      };
      if (!isWordCharacter(characters[k])) {
        ++k;
        continue;
      }
      const std::size_t first = k;
      while (k < characters.size() && isWordCharacter(characters[k])) ++k;
      const char* begin = characters[first].data();
      const char* end = characters[k - 1].data() + characters[k - 1].size();
      const std::string composed = Text::nfc(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      visit(std::string_view(composed), k - first);
    }
  }
}

constexpr std::size_t kMinimumCharacters = 4;

// Counts which of a fixed set of words occur in texts.
class WordCounter {
 public:
  explicit WordCounter(const std::set<std::string>& words) : seen_(words.size(), 0) {
    std::size_t index = 0;
    words_.reserve(words.size());
    for (const std::string& word : words) {
      words_.push_back(&word);
      index_.emplace(word, index++);
      firstBytes_.set(static_cast<unsigned char>(word.front()));
      if (word.size() < 64)
        lengths_ |= std::uint64_t{1} << word.size();
      else
        anyLong_ = true;
    }
  }

  bool empty() const noexcept { return index_.empty(); }

  // How many of the words occur in `text` at least once.
  std::size_t distinctHits(std::string_view text) {
    std::size_t hits = 0;
    forEachHit(text, [&](std::size_t) { ++hits; });
    return hits;
  }

  // The words that occur in `text`.
  std::set<std::string> hitsIn(std::string_view text) {
    std::set<std::string> hits;
    forEachHit(text, [&](std::size_t index) { hits.insert(*words_[index]); });
    return hits;
  }

 private:
  // Calls `onHit(index)` once for each word that occurs in `text`.
  template <typename OnHit>
  void forEachHit(std::string_view text, OnHit&& onHit) {
    ++generation_;
    forEachRun(
        text,
        [this](std::size_t length, char first) {
          const bool lengthFits = length < 64 ? ((lengths_ >> length) & 1) != 0 : anyLong_;
          return lengthFits && firstBytes_.test(static_cast<unsigned char>(first));
        },
        [&](std::string_view word, std::size_t) {
          const auto found = index_.find(word);
          if (found == index_.end() || seen_[found->second] == generation_) return;
          seen_[found->second] = generation_;
          onHit(found->second);
        });
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  std::vector<const std::string*> words_;  // into the set given, which outlives the counter
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  std::bitset<256> firstBytes_;
  std::uint64_t lengths_ = 0;  // bit n: some word has n bytes
  bool anyLong_ = false;
  std::vector<std::uint32_t> seen_;  // generation in which each word was last counted
  std::uint32_t generation_ = 0;
};

}  // namespace

std::set<std::string> KeywordPageSelector::words(std::string_view text) {
  std::set<std::string> result;
  const auto& stopWords = StopWords::english();
  forEachRun(
      text, [](std::size_t length, char) { return length >= kMinimumCharacters; },
      [&](std::string_view word, std::size_t characters) {
        if (characters >= kMinimumCharacters && !stopWords.contains(word)) result.emplace(word);
      });
  return result;
}

std::set<std::string> KeywordPageSelector::sharedWords(const std::set<std::string>& query, std::string_view text) {
  if (query.empty()) return {};
  return WordCounter(query).hitsIn(text);
}

std::vector<PageID> KeywordPageSelector::select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                                std::size_t limit, std::stop_token) {
  std::string query;
  for (const ChatMessage& message : conversation.messages) {
    if (&message != &conversation.messages.front()) query += ' ';
    query += message.content;
  }
  const std::set<std::string> queryWords = words(query);
  WordCounter counter(queryWords);
  if (counter.empty() || limit == 0) return {};

  std::vector<std::pair<std::size_t, std::size_t>> scored;  // (score, index into pages)
  std::string titleText;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const SectionPage& entry = pages[i];
    titleText.assign(entry.page.title);
    titleText += ' ';
    std::string slug = entry.id.slug();
    std::replace(slug.begin(), slug.end(), '-', ' ');
    titleText += slug;
    const std::size_t score = 5 * counter.distinctHits(titleText) + counter.distinctHits(entry.page.body);
    if (score > 0) scored.emplace_back(score, i);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<PageID> ids;
  const std::size_t count = std::min(limit, scored.size());
  ids.reserve(count);
  for (std::size_t k = 0; k < count; ++k) ids.push_back(pages[scored[k].second].id);
  return ids;
}

}  // namespace sundrelane
