#pragma once

#include <memory>
#include <string>

#include "Library/KnowledgeBase.hpp"
#include "Retrieval/PageSelector.hpp"

namespace sundrelane {

// One Library section to search: its key (the section's identifier as text), display name, store and
// page selector (normally the section's HybridPageSelector). Both references are shared with the caller.
struct RetrievalSource {
  std::string key;
  std::string name;
  std::shared_ptr<KnowledgeBase> kb;
  std::shared_ptr<PageSelector> selector;
};

}  // namespace sundrelane
