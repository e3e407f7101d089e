#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "Models/EmbeddingProvider.hpp"
#include "Retrieval/KeywordPageSelector.hpp"

namespace sundrelane {

// The page selector of a Library section: the keyword ranking fused with a ranking by meaning (cosine
// similarity of embeddings made by a local embedder) by reciprocal rank, constant 60. Pages tie-break by
// path. Without an embedder, or when embedding fails, it is the keyword ranking alone.
//
// Page embeddings are cached in memory by location, each with the hash (HistoryDiff::hash) of the text it
// was made from: the first 1200 characters of the title, ". " and the body. A page is embedded again only
// when that text changed; entries of deleted pages stay until the selector goes. Nothing is written to
// disk.
//
// Thread rule: any thread. One mutex guards the cache; it is not held while the embedder works, so two
// selections may overlap there (both may then embed the same changed page; the later store wins).
// Copying is deleted: one selector per section, shared by reference.
class HybridPageSelector final : public PageSelector {
 public:
  // Characters of a page's embedded text, and of the query text (its last characters).
  static constexpr std::size_t embeddedCharacters = 1200;
  static constexpr std::size_t queryCharacters = 2000;
  // The constant of reciprocal-rank fusion.
  static constexpr double fusionConstant = 60;

  // Keeps `embedder` only when it is present and local; a cloud embedder is refused (keywords only), so page
  // text never leaves the machine through this selector.
  explicit HybridPageSelector(std::shared_ptr<const EmbeddingProvider> embedder = nullptr);

  HybridPageSelector(const HybridPageSelector&) = delete;
  HybridPageSelector& operator=(const HybridPageSelector&) = delete;

  // The fused ranking, at most `limit` ids. Never fails: any error of the embedder, or a wrong number of
  // vectors, gives the keyword ranking alone and leaves the cache as it was. `stop` is handed to the
  // embedder (a stopped call falls back the same way).
  std::vector<PageID> select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                             std::size_t limit, std::stop_token stop = {}) override;
  // The same; without an embedder, the keyword ranking from the section's word index.
  std::vector<PageID> selectScanned(const Conversation& conversation,
                                    const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                    const PageBodyReader& bodies, std::size_t limit,
                                    std::stop_token stop = {}) override;

  // Without an embedder, brings the keyword index up to `pages` (KeywordPageSelector::prepare); with one,
  // nothing: its rankings read the pages' text.
  void prepare(const std::vector<std::shared_ptr<const PageSearchEntry>>& pages, const PageBodyReader& bodies);

  // The number of cached page embeddings.
  std::size_t cachedCount() const;

  // Whether an embedder is in use.
  bool hasEmbedder() const noexcept { return embedder_ != nullptr; }

  // The last 2000 characters of the title, ". " and the contents of the non-system messages joined with
  // line feeds.
  static std::string queryText(const Conversation& conversation);

  // The first 1200 characters of the page's title, ". " and body.
  static std::string embeddedText(const Page& page);

 private:
  struct CacheEntry {
    std::string hash;
    std::vector<float> vector;
  };

  // The pages whose similarity to the conversation reaches the embedder's minimum, most similar first
  // (equal similarities in list order). Throws what the embedder throws, and
  // ProviderError::invalidResponse for a wrong number of vectors; the cache is then unchanged.
  std::vector<PageID> rankByEmbedding(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                      std::stop_token stop);

  std::shared_ptr<const EmbeddingProvider> embedder_;
  KeywordPageSelector keywords_;
  std::unordered_map<PageID, CacheEntry> cache_;
  mutable std::mutex mutex_;
};

}  // namespace sundrelane
