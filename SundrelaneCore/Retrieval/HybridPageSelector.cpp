/*
 * Ranks pages for a conversation by keywords and by embedding similarity, then merges the two
 * rankings by position, since their raw scores are not comparable. `select` always makes the
 * keyword ranking and returns it alone when there is no embedder or `rankByEmbedding` throws. Page
 * vectors are cached by page id, each with a hash of the text it was made from. `mutex_` guards
 * that cache and is not held while the embedder runs.
 */
#include "Retrieval/HybridPageSelector.hpp"

#include <algorithm>
#include <utility>

#include "Library/HistoryDiff.hpp"
#include "Models/ProviderError.hpp"
#include "Models/Vector.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

// Only ever shrinks; resizing a shorter list would pad it with default ids.
std::vector<PageID> firstOf(std::vector<PageID> ids, std::size_t limit) {
  if (ids.size() > limit) ids.resize(limit);
  return ids;
}

}  // namespace

HybridPageSelector::HybridPageSelector(std::shared_ptr<const EmbeddingProvider> embedder) {
  // An embedder that is not local is dropped, so `embedder_` stays null and the other methods
  // behave as if none had been given.
  if (embedder && embedder->isLocal()) embedder_ = std::move(embedder);
}

std::size_t HybridPageSelector::cachedCount() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

std::string HybridPageSelector::queryText(const Conversation& conversation) {
  std::string text = conversation.title + ". ";
  bool first = true;
  for (const ChatMessage& message : conversation.messages) {
    if (message.role == Role::system) continue;
    if (!first) text += '\n';
    text += message.content;
    first = false;
  }
  // Keeps the end of the text, so when it is too long the title and oldest messages go first and
  // the latest remain.
  return Text::suffixCharacters(text, queryCharacters);
}

// Keeps the start instead, so the title stays. An edit beyond the cut leaves the hash as it was
// and causes no new embedding.
std::string HybridPageSelector::embeddedText(const Page& page) {
  return Text::prefixCharacters(page.title + ". " + page.body, embeddedCharacters);
}

std::vector<PageID> HybridPageSelector::selectScanned(const Conversation& conversation,
                                                      const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                                      const PageBodyReader& bodies, std::size_t limit,
                                                      std::stop_token stop) {
  // Embedding needs whole pages, so the scanned entries can be used directly only when keywords
  // rank alone.
  if (!embedder_) return keywords_.selectScanned(conversation, pages, bodies, limit, stop);
  return select(conversation, sectionPagesOf(pages, bodies), limit, stop);
}

void HybridPageSelector::prepare(const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                 const PageBodyReader& bodies) {
  if (!embedder_) keywords_.prepare(pages, bodies);
}

std::vector<PageID> HybridPageSelector::select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                               std::size_t limit, std::stop_token stop) {
  // Asks for the full ranking, not just `limit` pages, so that a page low by keywords can still
  // rise through its meaning.
  std::vector<PageID> byKeywords = keywords_.select(conversation, pages, pages.size());
  if (!embedder_ || pages.empty()) return firstOf(std::move(byKeywords), limit);

  std::vector<PageID> byMeaning;
  try {
    byMeaning = rankByEmbedding(conversation, pages, stop);
  } catch (...) {
    // Any failure of the embedder leaves the keyword ranking, as if there were no embedder.
    return firstOf(std::move(byKeywords), limit);
  }

  // Reciprocal rank fusion, with ranks from 0. For a constant c, a page first in one ranking and
  // third in the other gets 1/c + 1/(c + 2); a page absent from a ranking gets nothing from it.
  std::unordered_map<PageID, double> scores;
  for (const std::vector<PageID>* ranking : {&byKeywords, &byMeaning})
    for (std::size_t r = 0; r < ranking->size(); ++r) scores[(*ranking)[r]] += 1.0 / (fusionConstant + double(r));

  struct Scored {
    const PageID* id;
    std::string path;
    double score;
  };
  std::vector<Scored> fused;
  fused.reserve(scores.size());
  // `id` points at the map's own key, so `scores` must stay unchanged until the ids are copied out
  // below. The path is made once here rather than in each comparison.
  for (const auto& [id, score] : scores) fused.push_back({&id, id.path(), score});
  // The map's order is unspecified, so ties need the path to give a repeatable result. Two pages
  // that are first and second in opposite rankings tie exactly.
  std::sort(fused.begin(), fused.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.path < b.path;
  });

  std::vector<PageID> ids;
  const std::size_t count = std::min(limit, fused.size());
  ids.reserve(count);
  for (std::size_t k = 0; k < count; ++k) ids.push_back(*fused[k].id);
  return ids;
}

std::vector<PageID> HybridPageSelector::rankByEmbedding(const Conversation& conversation,
                                                        const std::vector<SectionPage>& pages, std::stop_token stop) {
  struct Embedded {
    std::string text;
    std::string hash;
  };
  std::vector<Embedded> embedded;
  embedded.reserve(pages.size());
  for (const SectionPage& entry : pages) {
    std::string text = embeddedText(entry.page);
    std::string hash = HistoryDiff::hash(text);
    embedded.push_back({std::move(text), std::move(hash)});
  }

  std::vector<std::size_t> noted;  // indexes of pages that need an embedding
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto found = cache_.find(pages[i].id);
      // A page needs embedding when it is new or when its embedded text has changed since the
      // vector was cached.
      if (found == cache_.end() || found->second.hash != embedded[i].hash) noted.push_back(i);
    }
  }

  std::vector<std::string> texts;
  texts.reserve(noted.size() + 1);
  // The query takes slot 0, so the vector of `noted[k]` is at k + 1. If pages 2 and 5 are noted,
  // vectors[2] belongs to page 5.
  texts.push_back(queryText(conversation));
  for (std::size_t i : noted) texts.push_back(std::move(embedded[i].text));
  // Runs without the lock, so two calls may embed the same page at once; the later one simply
  // overwrites the cached vector.
  std::vector<std::vector<float>> vectors = embedder_->embed(texts, stop);
  // Checked before `vectors` is indexed below; `select` catches the throw and falls back to
  // keywords.
  if (vectors.size() != noted.size() + 1) throw ProviderError::invalidResponse();

  const float minimum = embedder_->minimumSimilarity();
  std::vector<std::pair<float, std::size_t>> kept;  // (similarity, index into pages)
  {
    std::lock_guard lock(mutex_);
    for (std::size_t k = 0; k < noted.size(); ++k) {
      const std::size_t i = noted[k];
      cache_.insert_or_assign(pages[i].id, CacheEntry{std::move(embedded[i].hash), std::move(vectors[k + 1])});
    }
    // Covers all pages, whether cached earlier or just embedded. One below the minimum is left out
    // of this ranking and can be chosen only through keywords.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto found = cache_.find(pages[i].id);
      if (found == cache_.end()) continue;
      const float similarity = Vector::cosine(vectors.front(), found->second.vector);
      if (similarity >= minimum) kept.emplace_back(similarity, i);  // NaN never passes
    }
  }
  // Stable, so equally similar pages keep the order of `pages`.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<PageID> ids;
  ids.reserve(kept.size());
  for (const auto& [similarity, i] : kept) ids.push_back(pages[i].id);
  return ids;
}

}  // namespace sundrelane
