/*
 * Turns scan entries into full pages for selectors that need every body, sharing the reads among
 * pool threads.
 */
#include "Retrieval/PageSelector.hpp"

#include <algorithm>
#include <thread>

#include "Platform/WorkerPool.hpp"

namespace sundrelane {

std::vector<SectionPage> sectionPagesOf(const std::vector<std::shared_ptr<const PageSearchEntry>>& entries,
                                        const PageBodyReader& bodies) {
  // Sized up front so that each task writes only its own slot, which keeps the input order without
  // a lock.
  std::vector<SectionPage> pages(entries.size());
  // Reading a section's files is most of the work: the helper threads share it.
  constexpr std::size_t kPagesPerHelper = 64;
  // 200 pages on 8 hardware threads give min(3, 7) = 3 helpers; under 64 pages give none.
  // hardware_concurrency may return 0, and max keeps the subtraction from wrapping.
  const auto helpers = static_cast<unsigned>(std::min<std::size_t>(
      entries.size() / kPagesPerHelper, std::max(1u, std::thread::hardware_concurrency()) - 1));
  WorkerPool::shared().forEach(entries.size(), helpers, [&](std::size_t i) {
    const PageSearchEntry& entry = *entries[i];
    SectionPage& page = pages[i];
    page.id = entry.summary.pageID;
    page.page.title = entry.summary.title;
    page.page.tags = entry.tags;
    page.page.updated = entry.summary.updated;
    page.page.body = bodies(entry.summary.pageID).value_or(std::string());
  });
  return pages;
}

}  // namespace sundrelane
