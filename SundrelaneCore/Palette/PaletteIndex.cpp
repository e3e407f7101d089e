#include "Palette/PaletteIndex.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Platform/WorkerPool.hpp"

namespace sundrelane {

namespace {

constexpr std::uint8_t kNone = 0xFF;
constexpr std::uint32_t kTitle = 1, kDetails = 2;

bool orderedBefore(const PaletteCandidate& a, const PaletteCandidate& b) {
  if (a.sectionOrder != b.sectionOrder) return a.sectionOrder < b.sectionOrder;
  if (const int order = a.titleKey.compare(b.titleKey); order != 0) return order < 0;
  return a.id < b.id;
}

}  // namespace

PaletteIndex::PaletteIndex(std::vector<PaletteCandidate> candidates) : candidates_(std::move(candidates)) {
  if (candidates_.size() >= (std::numeric_limits<std::uint32_t>::max() >> 2))
    throw std::length_error("too many palette entries");
  const auto count = static_cast<std::uint32_t>(candidates_.size());

  // The candidates are split into runs, one per worker, each in candidate order. A run gives its words
  // provisional ids of its own in order of first sight; the runs' words are then merged into one sorted
  // vocabulary, and each provisional id is mapped to its word's place there.
  using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Run {
    std::uint32_t begin = 0, end = 0;
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::vector<std::string_view> words;  // by provisional id
    Pairs fields;                          // (word, posting)
    Pairs bodies;                          // (word, candidate)
    std::vector<std::uint32_t> rankOf;     // provisional id -> place in the vocabulary
  };
  const unsigned helpers = PaletteSearch::helpers(count, 512);
  const std::size_t workers = helpers + 1;
  std::vector<Run> runs(workers);
  for (std::size_t r = 0; r < workers; ++r) {
    runs[r].begin = static_cast<std::uint32_t>(count * r / workers);
    runs[r].end = static_cast<std::uint32_t>(count * (r + 1) / workers);
  }
  WorkerPool::shared().forEach(workers, helpers, [&](std::size_t r) {
    Run& run = runs[r];
    std::size_t fieldWords = 0, bodyWords = 0;
    for (std::uint32_t c = run.begin; c < run.end; ++c) {
      const PaletteCandidate& candidate = candidates_[c];
      fieldWords += candidate.titleText.distinctWords() + candidate.detailText.distinctWords();
      if (candidate.bodyText) bodyWords += candidate.bodyText->distinctWords();
    }
    run.fields.reserve(fieldWords);
    run.bodies.reserve(bodyWords);
    run.ids.reserve(1u << 14);
    const auto idOf = [&](std::string_view word) {
      const auto [found, added] = run.ids.try_emplace(word, static_cast<std::uint32_t>(run.words.size()));
      if (added) run.words.push_back(word);
      return found->second;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> own;  // (word, mask) of title and details
    for (std::uint32_t c = run.begin; c < run.end; ++c) {
      const PaletteCandidate& candidate = candidates_[c];
      own.clear();
      for (std::string_view word : candidate.titleText.sortedTokens()) own.emplace_back(idOf(word), kTitle);
      for (std::string_view word : candidate.detailText.sortedTokens()) own.emplace_back(idOf(word), kDetails);
      std::sort(own.begin(), own.end());
      for (std::size_t i = 0; i < own.size();) {
        std::uint32_t mask = 0;
        std::size_t j = i;
        for (; j < own.size() && own[j].first == own[i].first; ++j) mask |= own[j].second;
        run.fields.emplace_back(own[i].first, c << 2 | mask);
        i = j;
      }
      if (candidate.bodyText)
        for (std::string_view word : candidate.bodyText->sortedTokens()) run.bodies.emplace_back(idOf(word), c);
    }
    run.ids = {};
    // The run's words in ascending order, as provisional ids, for the merge below.
    run.rankOf.resize(run.words.size());
    for (std::uint32_t i = 0; i < run.rankOf.size(); ++i) run.rankOf[i] = i;
    std::sort(run.rankOf.begin(), run.rankOf.end(),
              [&](std::uint32_t a, std::uint32_t b) { return run.words[a] < run.words[b]; });
  });

  // Merging the runs' sorted words: each distinct word once, ascending; every run learns its words' places.
  std::vector<std::string_view> sorted;
  {
    std::vector<std::vector<std::uint32_t>> order(workers);
    std::vector<std::size_t> at(workers, 0);
    std::size_t total = 0;
    for (std::size_t r = 0; r < workers; ++r) {
      order[r] = std::move(runs[r].rankOf);
      runs[r].rankOf.assign(order[r].size(), 0);
      total += order[r].size();
    }
    sorted.reserve(total);
    const auto greater = [&](std::size_t a, std::size_t b) {
      return runs[a].words[order[a][at[a]]] > runs[b].words[order[b][at[b]]];
    };
    std::vector<std::size_t> heap;
    for (std::size_t r = 0; r < workers; ++r)
      if (!order[r].empty()) heap.push_back(r);
    std::make_heap(heap.begin(), heap.end(), greater);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), greater);
      const std::size_t r = heap.back();
      const std::uint32_t id = order[r][at[r]];
      const std::string_view word = runs[r].words[id];
      if (sorted.empty() || sorted.back() != word) sorted.push_back(word);
      runs[r].rankOf[id] = static_cast<std::uint32_t>(sorted.size() - 1);
      if (++at[r] < order[r].size())
        std::push_heap(heap.begin(), heap.end(), greater);
      else
        heap.pop_back();
    }
  }
  std::size_t bytes = 0;
  for (std::string_view word : sorted) bytes += word.size() + 1;
  if (bytes >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("palette vocabulary too large");
  vocabulary_.reserve(bytes);
  tokenStart_.reserve(sorted.size() + 1);
  for (std::string_view word : sorted) {
    tokenStart_.push_back(static_cast<std::uint32_t>(vocabulary_.size()));
    vocabulary_.append(word);
    vocabulary_ += '\n';
  }
  tokenStart_.push_back(static_cast<std::uint32_t>(vocabulary_.size()));

  // Postings grouped by word (a counting sort). The runs are taken in candidate order, so the candidates
  // stay ascending within each word.
  const auto group = [&](Pairs Run::*pairs, std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& postings) {
    start.assign(sorted.size() + 1, 0);
    std::size_t all = 0;
    for (const Run& run : runs) {
      for (const auto& [word, posting] : run.*pairs) ++start[run.rankOf[word] + 1];
      all += (run.*pairs).size();
    }
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    postings.resize(all);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (Run& run : runs) {
      for (const auto& [word, posting] : run.*pairs) postings[next[run.rankOf[word]]++] = posting;
      run.*pairs = {};
    }
  };
  group(&Run::fields, fieldStart_, fieldPostings_);
  group(&Run::bodies, bodyStart_, bodyPostings_);
  runs.clear();  // the runs' words point into the bodies cleared below

  // The bodies live on as postings only. Made anew rather than assigned: a string assigned an empty one
  // keeps its buffer, which would keep every body's folded text.
  for (PaletteCandidate& candidate : candidates_)
    if (candidate.bodyText) candidate.bodyText.emplace();

  byOrder_.resize(count);
  for (std::uint32_t c = 0; c < count; ++c) byOrder_[c] = c;
  std::sort(byOrder_.begin(), byOrder_.end(),
            [&](std::uint32_t a, std::uint32_t b) { return orderedBefore(candidates_[a], candidates_[b]); });
}

std::pair<std::uint32_t, std::uint32_t> PaletteIndex::prefixRange(std::string_view prefix) const {
  const auto words = static_cast<std::uint32_t>(tokenStart_.empty() ? 0 : tokenStart_.size() - 1);
  // The words beginning with the prefix are the run that starts at the first word not less than it.
  const auto boundary = [&](std::uint32_t from, auto&& before) {
    std::uint32_t length = words - from;
    while (length > 0) {
      const std::uint32_t half = length / 2;
      if (before(token(from + half))) {
        from += half + 1;
        length -= half + 1;
      } else {
        length = half;
      }
    }
    return from;
  };
  const std::uint32_t first = boundary(0, [&](std::string_view word) { return word < prefix; });
  const std::uint32_t last = boundary(first, [&](std::string_view word) { return word.starts_with(prefix); });
  return {first, last};
}

std::vector<PaletteResult> PaletteIndex::search(const PaletteRanking::Query& query) const {
  const std::size_t count = candidates_.size();
  if (tokenStart_.empty() || query.words.empty()) return {};
  std::vector<std::uint8_t> best(count, kNone);   // this word's tier per candidate
  std::vector<std::uint8_t> entry(count, kNone);  // the entry's tier so far
  std::vector<std::uint32_t> touched, matched;

  const auto offer = [&](std::uint32_t candidate, std::uint8_t tier) {
    if (best[candidate] == kNone) touched.push_back(candidate);
    best[candidate] = std::min(best[candidate], tier);
  };
  const auto offerWords = [&](std::uint32_t first, std::uint32_t last, std::uint8_t titleTier, bool body) {
    for (std::uint32_t p = fieldStart_[first]; p < fieldStart_[last]; ++p) {
      const std::uint32_t posting = fieldPostings_[p];
      offer(posting >> 2, posting & kTitle ? titleTier : 3);
    }
    if (body)
      for (std::uint32_t p = bodyStart_[first]; p < bodyStart_[last]; ++p) offer(bodyPostings_[p], 4);
  };

  for (std::size_t w = 0; w < query.words.size(); ++w) {
    const std::string& word = query.words[w];
    const auto [first, last] = prefixRange(word);
    std::pair<std::uint32_t, std::uint32_t> stem{0, 0};
    if (query.stems[w]) stem = prefixRange(*query.stems[w]);
    const auto inRanges = [&](std::uint32_t id) {
      return (id >= first && id < last) || (id >= stem.first && id < stem.second);
    };
    // Words that begin with the query word or its stem: title 1, details 3, body 4.
    offerWords(first, last, 1, true);
    for (std::uint32_t id = stem.first; id < stem.second; ++id)
      if (!(id >= first && id < last)) offerWords(id, id + 1, 1, true);
    // Words that merely contain it: title 2, details 3.
    const std::string_view all(vocabulary_);
    for (std::size_t at = all.find(word); at != std::string_view::npos;) {
      const auto id = static_cast<std::uint32_t>(
          std::upper_bound(tokenStart_.begin(), tokenStart_.end(), static_cast<std::uint32_t>(at)) -
          tokenStart_.begin() - 1);
      if (!inRanges(id)) offerWords(id, id + 1, 2, false);
      at = all.find(word, tokenStart_[id + 1]);
    }

    if (w == 0) {
      for (std::uint32_t c : touched) entry[c] = best[c];
      matched = touched;
    } else {
      std::size_t kept = 0;
      for (std::uint32_t c : matched) {
        if (best[c] == kNone) {
          entry[c] = kNone;
        } else {
          entry[c] = std::max(entry[c], best[c]);
          matched[kept++] = c;
        }
      }
      matched.resize(kept);
    }
    for (std::uint32_t c : touched) best[c] = kNone;
    touched.clear();
    if (matched.empty()) return {};
  }

  // Promotion to 0 of the entries matched in their titles.
  for (std::uint32_t c : matched) {
    if (entry[c] != 1) continue;
    const SearchText& title = candidates_[c].titleText;
    bool promoted = title.folded().starts_with(query.joined);
    if (!promoted && query.words.size() == 1) {
      const std::string_view firstWord = title.firstShortWord();
      promoted = !firstWord.empty() && (firstWord.starts_with(query.words.front()) ||
                                        (query.stems.front() && firstWord.starts_with(*query.stems.front())));
    }
    if (promoted) entry[c] = 0;
  }

  // Ordered by tier, then by the order fixed when the index was built.
  std::array<std::size_t, 6> start{};
  for (std::uint32_t c : matched) ++start[entry[c] + 1u];
  for (std::size_t tier = 1; tier < start.size(); ++tier) start[tier] += start[tier - 1];
  std::vector<PaletteResult> out(matched.size());
  if (matched.size() * 16 < count) {
    std::sort(matched.begin(), matched.end(),
              [&](std::uint32_t a, std::uint32_t b) { return orderedBefore(candidates_[a], candidates_[b]); });
    for (std::uint32_t c : matched) out[start[entry[c]]++] = {&candidates_[c], entry[c]};
  } else {
    for (std::uint32_t c : byOrder_)
      if (entry[c] != kNone) out[start[entry[c]]++] = {&candidates_[c], entry[c]};
  }
  return out;
}

}  // namespace sundrelane
