/*
 * Lists the source keys of a retrieval and narrows it to the pages that share words with a given
 * text.
 */
#include "Retrieval/RetrievedContext.hpp"

#include <set>

#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"

namespace sundrelane {

std::vector<std::string> RetrievedContext::sources() const {
  std::vector<std::string> keys;
  keys.reserve(pages.size());
  for (const RetrievedPage& page : pages) keys.push_back(page.source());
  return keys;
}

RetrievedContext RetrievedContext::keepingRelevant(std::string_view text) const {
  const std::set<std::string> query = KeywordPageSelector::words(text);
  RetrievedContext kept;
  for (const RetrievedPage& page : pages) {
    const std::set<std::string> shared = KeywordPageSelector::sharedWords(query, page.title + " " + page.excerpt);
    // Counts within `shared`, so only query words found in the title count.
    const std::size_t inTitle = KeywordPageSelector::sharedWords(shared, page.title).size();
    // One shared word found only in the excerpt drops the page; the same word in the title keeps
    // it, as do two words anywhere.
    if (shared.size() >= 2 || (shared.size() == 1 && inTitle >= 1)) kept.pages.push_back(page);
  }
  if (!kept.pages.empty()) kept.systemMessage = KnowledgeRetriever::systemMessage(kept.pages);
  return kept;
}

}  // namespace sundrelane
