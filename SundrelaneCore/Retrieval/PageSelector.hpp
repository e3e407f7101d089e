#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <vector>

#include "Library/LibraryScan.hpp"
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

// The pages of a scan's entries (KnowledgeBase::scan), in their order, with their bodies read by `bodies`
// (a body that cannot be read is empty).
std::vector<SectionPage> sectionPagesOf(const std::vector<std::shared_ptr<const PageSearchEntry>>& entries,
                                        const PageBodyReader& bodies);

// Ranks the pages of one Library section for a conversation.
class PageSelector {
 public:
  virtual ~PageSelector() = default;

  // At most `limit` ids of `pages`, best first, none twice; empty when nothing fits. Never fails (but for
  // std::bad_alloc). `stop` may end slow work early (an embedder call); the ranking then falls back to
  // what needs no such work. Each implementation states its thread rule.
  virtual std::vector<PageID> select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                     std::size_t limit, std::stop_token stop = {}) = 0;

  // The same ranking of a scan's entries, in their order, whose bodies `bodies` reads (on any thread,
  // several at once). This one reads every page into SectionPages; a selector that keeps an index of its
  // section reads only the pages it has not met.
  virtual std::vector<PageID> selectScanned(const Conversation& conversation,
                                            const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                            const PageBodyReader& bodies, std::size_t limit,
                                            std::stop_token stop = {}) {
    return select(conversation, sectionPagesOf(pages, bodies), limit, stop);
  }

 protected:
  PageSelector() = default;
  PageSelector(const PageSelector&) = default;
  PageSelector& operator=(const PageSelector&) = default;
};

}  // namespace sundrelane
