/*
 * Builds the key that tells equal paths in different sections apart.
 */
#include "Retrieval/RetrievedPage.hpp"

namespace sundrelane {

std::string RetrievedPage::source() const {
  if (wikiKey.empty()) return pageID.path();
  return wikiKey + "#" + pageID.path();
}

}  // namespace sundrelane
