/*
 * Checks how the source text of a link leads to a page. The text is split into an optional section
 * UUID and a path, an index of page summaries grouped by section finds the page, and its title, or
 * one made from the path, becomes the label. Look-ups by name take the raw name, its folded title
 * and its slug together, so the caller derives the last two before asking the index. The last two
 * tests cover reader texts, with locale and time zone passed in so that the dates do not depend on
 * the machine's settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Library/PageSources.hpp"
#include "Library/ReaderTexts.hpp"

namespace page_sources_tests {

using namespace sundrelane;

namespace {

// The dereference needs a literal that parses; it runs while the program's statics are set up,
// before a test could report a failure.
const Uuid kHome = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const Uuid kWork = *Uuid::parse("0E984725-C51C-4BF4-9960-E1C80E27ABA0");

// The third member stays value-initialised, because neither look-ups nor labels are expected to
// depend on it.
PageSummary page(const std::string& path, const std::string& title) { return {PageID::fromPath(path), title, {}}; }

TEST(PageSources, ReadsASectionOnlyBeforeTheFirstHashAndOnlyAsAUuid) {
  struct Case {
    std::string source;
    PageSources::Parsed parsed;
  };
  const std::string home = kHome.string();
  // The split is at the first hash, so "#a#b" after a UUID leaves the path "a#b". When the part
  // before the hash is empty or no UUID, the whole text stays the path, hash included.
  const std::vector<Case> cases = {
      {"projects/garden-plan", {std::nullopt, "projects/garden-plan"}},
      {home + "#projects/garden-plan", {kHome, "projects/garden-plan"}},
      {home + "#", {kHome, ""}},
      {home + "#a#b", {kHome, "a#b"}},
      {"not-a-uuid#notes/x", {std::nullopt, "not-a-uuid#notes/x"}},
      {"#notes/x", {std::nullopt, "#notes/x"}},
      {"", {std::nullopt, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageSources::parse(c.source), c.parsed) << c.source;
}

TEST(PageSources, MakesATitleOfThePathsLastPiece) {
  // Empty pieces are passed over: "a//b-c/" ends in a slash, so "b-c" is its last piece and gives
  // "B C". A path made of slashes alone has no piece and comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"projects/garden-plan", "Garden Plan"},
      {"not-a-uuid#notes/x", "X"},
      {"a//b-c/", "B C"},
      {"GARDEN-plan", "Garden Plan"},
      {"crème-brûlée", "Crème Brûlée"},
      {"//", "//"},
      {"", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(PageSources::titleFromPath(path), title) << path;
}

TEST(PageSources, FindsALinkByFoldedTitleThenByPathOrSlugInListOrder) {
  const PageSources::Index index({
      {kHome,
       {page("projects/garden-plan", "Garden plan"), page("food/creme-brulee", "Crème Brûlée"),
        page("streets/strasse", "Straße"), page("places/istanbul", "İstanbul"), page("a/notes", "Other"),
        page("b/notes", "Notes elsewhere"), page("misc/garden-plan", "Second garden plan")}},
      {kWork, {}},
  });
  struct Case {
    std::string name;
    Uuid section;
    std::optional<std::string> path;
  };
  // "misc/garden-plan" must match as a whole path, since an earlier page shares its last
  // component. The kWork row shows that a look-up does not spill over into another section.
  const std::vector<Case> cases = {
      {"Garden Plan", kHome, "projects/garden-plan"},
      {"  garden PLAN\t", kHome, "projects/garden-plan"},
      {"creme brulee", kHome, "food/creme-brulee"},
      {"CRÈME BRÛLÉE", kHome, "food/creme-brulee"},
      {"STRASSE", kHome, "streets/strasse"},
      {"straße", kHome, "streets/strasse"},
      {"i̇stanbul", kHome, "places/istanbul"},
      {"projects/garden-plan", kHome, "projects/garden-plan"},
      {"misc/garden-plan", kHome, "misc/garden-plan"},
      // The slug of the name matches the first page whose last component has it.
      {"Notes", kHome, "a/notes"},
      {"Nowhere", kHome, std::nullopt},
      {"Garden plan", kWork, std::nullopt},
  };
  for (const Case& c : cases) {
    // The index does no folding of its own in this call: both derived forms have to come from the
    // same name as the raw one.
    const auto found = index.find(c.section, c.name, PageSources::wantedTitle(c.name), PageID::slugify(c.name));
    EXPECT_EQ(found ? std::optional(found->path()) : std::nullopt, c.path) << c.name;
  }
  // A section the index does not hold gives no page, although kHome has one with this title.
  EXPECT_FALSE(index.find(Uuid::random(), "Garden plan", "garden plan", "garden-plan"));
}

// An index that shares its owner's lists answers every look-up as one made from a copy of them, also once
// the owner has let its lists go and when the index itself is copied.
TEST(PageSources, AnIndexSharingItsListsAnswersAsOneWithItsOwnCopy) {
  PageSources::Index::PageLists lists;
  // The remainders create repeats inside a section, so list order matters: i = 2 and i = 202 both
  // put "Page 2" into kHome, and i = 1 and i = 251 both put a path there that ends in "page-1".
  for (int i = 0; i < 300; ++i)
    lists[i % 3 == 0 ? kWork : kHome].push_back(
        page("area-" + std::to_string(i % 7) + "/page-" + std::to_string(i % 250), "Page " + std::to_string(i % 200)));
  const PageSources::Index copied(lists);
  auto shared = std::make_shared<const PageSources::Index::PageLists>(lists);
  auto sharing = std::make_unique<PageSources::Index>(shared);
  // Gives up the test's own reference, so from here the lists live on only through the index.
  shared.reset();
  const PageSources::Index copyOfSharing = *sharing;
  // The copy is taken before the move, and the source is then destroyed, so neither index may rely
  // on the object it came from.
  const PageSources::Index moved = std::move(*sharing);
  sharing.reset();

  std::vector<std::string> names{"Nowhere", "area-1", ""};
  for (const auto& [id, pages] : lists)
    for (const PageSummary& summary : pages) {
      names.push_back(summary.title);
      names.push_back(summary.pageID.path());
      names.push_back(summary.pageID.components.back());
    }
  const auto path = [](const std::optional<PageID>& found) { return found ? found->path() : "(none)"; };
  const auto title = [](const std::string* found) { return found ? *found : "(none)"; };
  for (const Uuid& section : {kHome, kWork, Uuid::random()})
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string wanted = PageSources::wantedTitle(name), slug = PageID::slugify(name);
      // The expected value comes from the index with its own copy: the test proves agreement
      // between the indexes, not which page is right.
      const std::string expected = path(copied.find(section, name, wanted, slug));
      const std::string expectedTitle = title(copied.titleAt(section, name));
      for (const PageSources::Index* index : {&copyOfSharing, &moved}) {
        EXPECT_EQ(path(index->find(section, name, wanted, slug)), expected);
        EXPECT_EQ(title(index->titleAt(section, name)), expectedTitle);
      }
    }
}

TEST(PageSources, LabelsFromTheSourcesOwnSectionAndAddsTheNameGiven) {
  const PageSources::Index index({
      {kHome, {page("projects/garden-plan", "Garden plan, spring")}},
      {kWork, {page("projects/garden-plan", "Office plants")}},
  });
  struct Case {
    std::string source;
    std::optional<std::string> sectionName;
    std::string label;
  };
  const std::string home = kHome.string() + "#";
  const std::string work = kWork.string() + "#";
  // A source without a section uses kHome, the default passed below. An unknown section does not
  // fall back to it: the random UUID gives "Garden Plan" from the path, not kHome's title. An
  // empty path gives an empty title, and the section name is still added.
  const std::vector<Case> cases = {
      {"projects/garden-plan", std::nullopt, "Garden plan, spring"},
      {"projects/other-plan", std::nullopt, "Other Plan"},
      {work + "projects/garden-plan", std::nullopt, "Office plants"},
      {work + "projects/garden-plan", "Work", "Office plants · Work"},
      {home, "Home", " · Home"},
      {Uuid::random().string() + "#projects/garden-plan", std::nullopt, "Garden Plan"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageSources::label(index, PageSources::parse(c.source), kHome, c.sectionName), c.label) << c.source;
}

TEST(ReaderTexts, WritesDatesInTheLocalesMediumStyle) {
  const Date date = *parseISO8601("2026-03-14T09:26:53Z");
  // The locale's own spacing: a narrow no-break space before the day period.
  EXPECT_EQ(ReaderTexts::dateTime(date, false, "en_US", "UTC"), "Mar 14, 2026, 9:26\u202FAM");
  EXPECT_EQ(ReaderTexts::dateTime(date, true, "en_US", "UTC"), "Mar 14, 2026, 9:26:53\u202FAM");
  // Berlin is one hour ahead of UTC on this date, before summer time starts, so 09:26 becomes
  // 10:26.
  EXPECT_EQ(ReaderTexts::dateTime(date, false, "de_DE", "Europe/Berlin"), "14.03.2026, 10:26");
  EXPECT_EQ(ReaderTexts::updatedLine(date, "en_US", "UTC"), "· updated Mar 14, 2026, 9:26\u202FAM");
  // A page without front matter carries the epoch: no date is shown.
  EXPECT_EQ(ReaderTexts::updatedLine(Date{}, "en_US", "UTC"), "");
}

TEST(ReaderTexts, JoinsTagsAndNamesAMissingPage) {
  EXPECT_EQ(ReaderTexts::tagLine(std::vector<std::string>{}), "");
  EXPECT_EQ(ReaderTexts::tagLine(std::vector<std::string>{"garden", "spring"}), "#garden  #spring");
  // The name is quoted as given, leading space included.
  EXPECT_EQ(ReaderTexts::noPageCalled(" Nowhere"), "There is no page called “ Nowhere” in your Library.");
}

}  // namespace

}  // namespace page_sources_tests
