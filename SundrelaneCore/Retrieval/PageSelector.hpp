#pragma once

#include <cstddef>
#include <stop_token>
#include <vector>

#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// One page of a Library section as handed to a selector: its location and its content. A value.
struct SectionPage {
  PageID id;
  Page page;

  bool operator==(const SectionPage&) const = default;
};

// Ranks the pages of one Library section for a conversation.
class PageSelector {
 public:
  virtual ~PageSelector() = default;

  // At most `limit` ids of `pages`, best first, none twice; empty when nothing fits. Never fails (but for
  // std::bad_alloc). `stop` may end slow work early (an embedder call); the ranking then falls back to
  // what needs no such work. Each implementation states its thread rule.
  virtual std::vector<PageID> select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                     std::size_t limit, std::stop_token stop = {}) = 0;

 protected:
  PageSelector() = default;
  PageSelector(const PageSelector&) = default;
  PageSelector& operator=(const PageSelector&) = default;
};

}  // namespace sundrelane
