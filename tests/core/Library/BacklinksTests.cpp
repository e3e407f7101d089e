// The backlinks the store answers from its scan cache's link index, checked against the slow way they
// replace (every page listed, read and its links found) over a generated section, again after every kind
// of change: the store's own writes and deletes, and other programs' writes, renames, moves, removals,
// unreadable files and links put in a page's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/WikiLinks.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/TempDir.hpp"

namespace backlinks_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

namespace {

// What backlinks answered before it kept an index: every page of `list()` read and its links found.
std::vector<PageID> slowBacklinks(const KnowledgeBase& kb, const PageID& target) {
  const std::string slug = target.slug();
  std::vector<PageID> sources;
  for (const PageID& id : kb.list()) {
    if (id == target) continue;
    try {
      const std::vector<std::string> targets = WikiLinks::targets(kb.read(id).body);
      if (std::find(targets.begin(), targets.end(), slug) != targets.end()) sources.push_back(id);
    } catch (const KBError&) {
    }
  }
  return sources;
}

// A section of generated pages in a few folders, linking to each other in every form a link takes.
class Section {
 public:
  explicit Section(int pages) {
    for (int i = 0; i < pages; ++i) writePage(pathOf(i), i);
  }

  std::string pathOf(int i) const {
    static const char* const folders[] = {"", "garden/", "work/", "work/q3/", "trips/2026/"};
    return std::string(folders[i % 5]) + "page-" + std::to_string(i % 40);
  }

  // The page at `path` with a handful of links drawn from `seed`: by slug, by title, with a folder, a
  // heading or a label, to itself, to a page that does not exist, and text that only looks like a link.
  void writePage(const std::string& path, int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> page(0, 60);
    std::string body = "Notes " + std::to_string(seed) + ".\n";
    for (int link = 0; link < 4; ++link) {
      const std::string slug = "page-" + std::to_string(page(random));
      switch ((seed + link) % 7) {
        case 0: body += "See [[" + slug + "]]. "; break;
        case 1: body += "See [[Page " + slug.substr(5) + "]]. "; break;  // a title: slug "page-<n>"
        case 2: body += "See [[work/" + slug + "#Costs|the costs]]. "; break;
        case 3: body += "See [[" + path.substr(path.rfind('/') + 1) + "]] itself. "; break;
        case 4: body += "See [[no such page " + std::to_string(seed) + "]]. "; break;
        case 5: body += "Not a link: [ [" + slug + "] ]. "; break;
        default: body += "See [[ " + slug + " ]] and [[" + slug + "]] twice. "; break;
      }
    }
    writeText(root() / (path + ".md"), pageOf("Page " + std::to_string(seed), body).serialized());
  }

  const fs::path& root() const { return temp_.path(); }

 private:
  TempDir temp_;
};

// Every page of the section, and a few slugs no page has, asked both ways.
void expectAgreement(KnowledgeBase& kb, const std::string& step) {
  std::vector<PageID> targets = kb.list();
  for (int i = 0; i < 70; i += 7) targets.push_back(PageID::fromPath("elsewhere/page-" + std::to_string(i)));
  targets.push_back(PageID::fromPath("no-such-page-3"));
  for (const PageID& target : targets)
    EXPECT_EQ(kb.backlinks(target), slowBacklinks(kb, target)) << step << ": " << target.path();
}

TEST(Backlinks, TheLinkIndexAnswersAsReadingEveryPageDoesThroughEveryChange) {
  Section section(200);
  KnowledgeBase kb(section.root());
  const fs::path root = section.root();
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"before any scan", [] {}},
      {"after a scan", [&] { kb.scan(); }},
      {"the store writes pages with other links",
       [&] {
         for (int i = 0; i < 30; i += 3)
           kb.write(pageOf("Page " + std::to_string(i), "Now [[page-7]] and [[page-" + std::to_string(i + 1) + "]]."),
                    PageID::fromPath(section.pathOf(i)));
       }},
      {"the store writes a new page", [&] { kb.write(pageOf("Fresh", "[[page-3]] [[fresh]]"), PageID::fromPath("new/fresh")); }},
      {"the store deletes pages",
       [&] {
         for (int i = 1; i < 40; i += 9) kb.deletePage(PageID::fromPath(section.pathOf(i)));
       }},
      {"another program rewrites pages", [&] { for (int i = 40; i < 60; i += 4) section.writePage(section.pathOf(i), 1000 + i); }},
      {"another program renames pages",
       [&] {
         fs::rename(root / (section.pathOf(62) + ".md"), root / (section.pathOf(62) + "-renamed.md"));
         fs::rename(root / (section.pathOf(64) + ".md"), root / "page-7.md.renamed");
       }},
      {"another program moves a page to another folder",
       [&] {
         fs::create_directories(root / "moved");
         fs::rename(root / (section.pathOf(66) + ".md"), root / "moved" / "page-66.md");
       }},
      {"another program moves a whole folder", [&] { fs::rename(root / "trips", root / "travel"); }},
      {"another program removes a folder", [&] { fs::remove_all(root / "work" / "q3"); }},
      {"a page stops being UTF-8", [&] { writeText(root / (section.pathOf(70) + ".md"), "[[page-1]] caf\xe9"); }},
      {"a link stands in a page's place",
       [&] {
         fs::remove(root / (section.pathOf(75) + ".md"));
         fs::create_symlink(root / (section.pathOf(76) + ".md"), root / (section.pathOf(75) + ".md"));
       }},
      {"a page comes back", [&] { section.writePage(section.pathOf(70), 70); }},
  };
  for (const Step& step : steps) {
    step.change();
    expectAgreement(kb, step.name);
  }
}

// The index is made when backlinks are first asked for: a store that scanned through many changes first
// must answer as one asked all along.
TEST(Backlinks, AnIndexMadeAfterManyScansAnswersAsReadingEveryPageDoes) {
  Section section(200);
  KnowledgeBase kb(section.root());
  const fs::path root = section.root();
  kb.scan();
  for (int i = 0; i < 30; i += 3)
    kb.write(pageOf("Page " + std::to_string(i), "Now [[page-7]] and [[page-" + std::to_string(i + 1) + "]]."),
             PageID::fromPath(section.pathOf(i)));
  kb.scan();
  for (int i = 1; i < 40; i += 9) kb.deletePage(PageID::fromPath(section.pathOf(i)));
  for (int i = 40; i < 60; i += 4) section.writePage(section.pathOf(i), 1000 + i);
  kb.scan();
  fs::rename(root / "trips", root / "travel");
  writeText(root / (section.pathOf(70) + ".md"), "[[page-1]] caf\xe9");
  kb.scan();
  expectAgreement(kb, "first asked after the scans");
}

}  // namespace

}  // namespace backlinks_tests
