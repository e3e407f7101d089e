/*
 * Checks how a save journal identifies pages and survives being written out. Fingerprints are
 * compared with each other, not with fixed text, so the tests bind what they distinguish and not
 * how they are computed. Entries pair a page's fingerprints before and after a save, and a journal
 * holding them must come back equal from encoded() and decoded().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/SaveJournal.hpp"
#include "Platform/Json.hpp"
#include "core/Library/LibraryTestSupport.hpp"

namespace save_journal_tests {

using namespace sundrelane;
using orvik::test::library::pageOf;

TEST(SaveJournal, AFingerprintTellsPagesApartByTitleTagsAndBodyOnly) {
  const Page plan = pageOf("Plan", "Dig the beds.", {"garden"});
  Page redated = plan;
  redated.created = Date{std::chrono::seconds{1'700'000'000}};
  redated.updated = Date{std::chrono::seconds{1'800'000'000}};
  struct Case {
    const char* what;
    Page page;
    bool same;
  };
  // The last case guards the border between fields: "Plan" with "garden" and "Pla" with "ngarden"
  // both join to "Plangarden", so fingerprinting the bare concatenation would confuse them.
  const std::vector<Case> cases = {
      {"other dates", redated, true},
      {"another title", pageOf("Plans", "Dig the beds.", {"garden"}), false},
      {"other tags", pageOf("Plan", "Dig the beds.", {"garden", "spring"}), false},
      {"no tags", pageOf("Plan", "Dig the beds."), false},
      {"another body", pageOf("Plan", "Dig the beds!", {"garden"}), false},
      {"the title's end moved into the tags", pageOf("Pla", "Dig the beds.", {"ngarden"}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveJournal::fingerprint(c.page) == SaveJournal::fingerprint(plan), c.same) << c.what;
  // Canonically equivalent bodies: "é" composed and decomposed.
  EXPECT_EQ(SaveJournal::fingerprint(pageOf("Café", "Caf\u00e9.")), SaveJournal::fingerprint(pageOf("Café", "Cafe\u0301.")));
}

TEST(SaveJournal, AnEntryFingerprintsThePageAsItReadsBackOnceWritten) {
  const PageID id = PageID::fromPath("notes/plan");
  const Page before = pageOf("Plan", "Dig.\n");
  const Page after = pageOf("Plan", "Dig.\n\nPlant.");  // read back with a final line feed
  const SaveJournal::Entry entry = SaveJournal::entry(id, before, after);
  EXPECT_EQ(entry.pageID, id);
  EXPECT_EQ(entry.before, SaveJournal::fingerprint(before));
  // The expected value takes the same round trip through the file text, since `after` lacks the
  // line feed that reading back adds and its own fingerprint would be of another body.
  EXPECT_EQ(entry.after, SaveJournal::fingerprint(Page::parse(after.serialized(), "plan")));
  // A page that did not exist before has no fingerprint, which differs from the fingerprint of an
  // empty page.
  EXPECT_EQ(SaveJournal::entry(id, std::nullopt, after).before, std::nullopt);
}

TEST(SaveJournal, ReadsBackWhatItWroteAndRefusesAnythingElse) {
  SaveJournal journal;
  journal.save = Uuid::random();
  journal.sections = {Uuid::random(), Uuid::random()};
  // This is 2026-03-14T09:26:53Z, in whole seconds like the time text further down.
  journal.started = Date{std::chrono::seconds{1'773'480'413}};
  // One entry has an earlier page and one has none, so the optional fingerprint is round-tripped
  // both ways.
  journal.entries = {SaveJournal::entry(PageID::fromPath("plan"), pageOf("Plan", "Dig.\n"), pageOf("Plan", "Dig.\n\nPlant.")),
                     SaveJournal::entry(PageID::fromPath("ideas/kale"), std::nullopt, pageOf("Kale", "Grow kale."))};
  EXPECT_EQ(SaveJournal::decoded(journal.encoded()), journal);
  SaveJournal ended = journal;
  ended.ended = true;
  EXPECT_EQ(SaveJournal::decoded(ended.encoded()), ended);

  // As journals were written before a save could be marked ended.
  const SaveJournal earlier = SaveJournal::decoded(
      R"({"version":1,"save":"6f1d2c3e-8a4b-4c5d-9e6f-0a1b2c3d4e5f","sections":["6f1d2c3e-8a4b-4c5d-9e6f-0a1b2c3d4e5f"],)"
      R"("started":"2026-03-14T09:26:53Z","pages":[{"page":{"components":["plan"]},"after":")" +
      std::string(64, 'a') + R"("}]})");
  EXPECT_FALSE(earlier.ended);
  EXPECT_EQ(earlier.entries.size(), 1u);

  // Only the version differs from a journal that decodes, so the refusal can come from nothing
  // else.
  nlohmann::json newer = nlohmann::json::parse(journal.encoded());
  newer["version"] = 2;
  // Empty text, a cut-off object, a newer version and a valid array must all surface as the same
  // JsonError.
  for (const std::string& text : {std::string(), std::string("{\"version\":1"), newer.dump(), std::string("[]")})
    EXPECT_THROW(SaveJournal::decoded(text), JsonError) << text;
}

}  // namespace save_journal_tests
