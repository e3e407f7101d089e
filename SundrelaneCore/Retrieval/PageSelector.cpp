#include "Retrieval/PageSelector.hpp"

namespace sundrelane {

std::vector<SectionPage> sectionPagesOf(const std::vector<std::shared_ptr<const PageSearchEntry>>& entries) {
  std::vector<SectionPage> pages;
  pages.reserve(entries.size());
  for (const auto& entry : entries) {
    Page page;
    page.title = entry->summary.title;
    page.tags = entry->tags;
    page.updated = entry->summary.updated;
    page.body = entry->body;
    pages.push_back({entry->summary.pageID, std::move(page)});
  }
  return pages;
}

}  // namespace sundrelane
