/*
 * Checks the small value types behind navigation: the texts that stand for enum cases, the order
 * of sidebar tabs, feed filters, lock sheet identities and the payload of a dragged tab. The order
 * tests cover merging a saved order with the known tabs, sorting, and moving one tab onto another.
 * The drag tests go from a TabDrag to its JSON text and back, with text of the wrong form refused
 * by nullopt.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Navigation/FeedFilter.hpp"
#include "Navigation/LockSheetKind.hpp"
#include "Navigation/Places.hpp"
#include "Navigation/TabOrder.hpp"

namespace places_tests {

using namespace sundrelane;

namespace {

// Compares the full list of cases with the texts, order included, then turns each text back into
// its case. A new enum case therefore has to be added to the matching list below at its own
// position.
template <class E>
void expectRoundTrip(const std::vector<std::string>& texts) {
  const auto cases = allCases<E>();
  // A failed ASSERT leaves only this helper, so the calling test still goes on to the next enum.
  ASSERT_EQ(cases.size(), texts.size());
  EXPECT_EQ(rawValues(cases), texts);
  for (const auto value : cases) EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
}

TEST(Places, RawValuesAreTheStoredTextsInListOrder) {
  expectRoundTrip<SidebarMode>({"chats", "wiki", "friends", "browser", "rss", "mail", "notes", "calendar"});
  expectRoundTrip<SidebarTab>({"search", "browser", "friends", "orvikAI", "library", "rss", "mail", "notes"});
  expectRoundTrip<ContextTab>({"Context", "To-do", "Citations"});
  expectRoundTrip<OpeningPage>({"orvikAI", "knowledgeBase", "friends", "browser"});
  expectRoundTrip<CalendarSide>({"left", "right"});
  expectRoundTrip<GlobalShortcutAction>({"front", "dictate"});
  expectRoundTrip<WakeAction>({"voice", "dictation"});
  expectRoundTrip<VoiceSurface>({"widget", "window"});
}

// Letter case, hyphens and blanks all count. A text also belongs to one enum only: "wiki" is a
// SidebarMode but not a SidebarTab, where the tab that leads to that page is "library".
TEST(Places, RawValuesMatchExactlyOnly) {
  EXPECT_EQ(fromRawValue<ContextTab>("Context"), ContextTab::context);
  EXPECT_EQ(fromRawValue<ContextTab>("context"), std::nullopt);
  EXPECT_EQ(fromRawValue<ContextTab>("To-do"), ContextTab::todo);
  EXPECT_EQ(fromRawValue<ContextTab>("To do"), std::nullopt);
  EXPECT_EQ(fromRawValue<SidebarTab>("calendar"), std::nullopt);
  EXPECT_EQ(fromRawValue<SidebarTab>("wiki"), std::nullopt);
  EXPECT_EQ(fromRawValue<SidebarMode>("wiki"), SidebarMode::wiki);
  EXPECT_EQ(fromRawValue<CalendarSide>("Right"), std::nullopt);
  EXPECT_EQ(fromRawValue<CalendarSide>(" right"), std::nullopt);
}

TEST(Places, EachPlaceOpensItsPage) {
  EXPECT_EQ(modeOf(SidebarTab::search), std::nullopt);
  EXPECT_EQ(modeOf(SidebarTab::orvikAI), SidebarMode::chats);
  EXPECT_EQ(modeOf(SidebarTab::library), SidebarMode::wiki);
  // The search tab has no mode, and an empty optional is unequal to any mode, so it passes this
  // check too.
  for (const auto tab : allCases<SidebarTab>()) EXPECT_NE(modeOf(tab), SidebarMode::calendar);
}

// This order is kept apart from the order of the enum's cases, in which browser comes second and
// orvikAI fourth.
TEST(Places, DefaultOrderPutsTheAssistantSecondAndTheLibraryLast) {
  EXPECT_EQ(rawValues(defaultSidebarOrder()),
            (std::vector<std::string>{"search", "orvikAI", "friends", "browser", "rss", "mail", "notes", "library"}));
}

TEST(TabOrder, ResolveKeepsKnownSavedIdsOnceThenAddsTheRest) {
  const std::vector<std::string> known{"a", "b", "c", "d"};
  struct Case {
    std::optional<std::vector<std::string>> saved;
    std::vector<std::string> expected;
  };
  // Traced for c, x, c, a: c is kept, x is unknown and dropped, the second c is a repeat and
  // dropped, and a is kept. The known ids still missing, b and d, follow in their known order. No
  // saved list and an empty one both give the known order.
  const Case cases[] = {
      {std::nullopt, {"a", "b", "c", "d"}},
      {std::vector<std::string>{}, {"a", "b", "c", "d"}},
      {std::vector<std::string>{"c", "x", "c", "a"}, {"c", "a", "b", "d"}},
      {std::vector<std::string>{"d", "c", "b", "a"}, {"d", "c", "b", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TabOrder::resolve(c.saved, known), c.expected);
}

TEST(TabOrder, NaturalOrderPutsFixedPlacesFirstAndKeepsStrangersInOrder) {
  // The fixed places follow the default sidebar order, where mail comes before library. The
  // unknown zeta and alpha go last as they were given, not by alphabet.
  EXPECT_EQ(TabOrder::naturalOrder({"zeta", "library", "search", "alpha", "mail"}),
            (std::vector<std::string>{"search", "mail", "library", "zeta", "alpha"}));
}

TEST(FeedFilter, FeedsOfDifferentIdentifiersDiffer) {
  const Uuid one = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const Uuid two = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E60");
  EXPECT_NE(FeedFilter::feed(one), FeedFilter::feed(two));
  EXPECT_EQ(FeedFilter::feed(one), FeedFilter::feed(one));
  // A feed filter with a default identifier is still a feed filter and must not equal the one for
  // all feeds.
  EXPECT_NE(FeedFilter::all(), FeedFilter::feed(Uuid{}));
  EXPECT_EQ(FeedFilter::unread(), FeedFilter::unread());
  std::unordered_set<FeedFilter> set{FeedFilter::all(), FeedFilter::unread(), FeedFilter::readLater(),
                                     FeedFilter::feed(one), FeedFilter::feed(two), FeedFilter::feed(one)};
  // Six filters go in, but feed(one) is there twice, so five remain. That needs equal filters to
  // have equal hashes.
  EXPECT_EQ(set.size(), 5u);
}

TEST(LockSheetKind, IdentityNamesTheCaseAndTheChat) {
  const Uuid one = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const Uuid two = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E60");
  // The identifier was parsed from lower-case text, yet the identity shows it in upper case, so
  // the spelling of the input makes no difference.
  EXPECT_EQ(LockSheetKind::lock(one).id(), "lock-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(LockSheetKind::removeLock(one).id(), "remove-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(LockSheetKind::reveal().id(), "reveal");
  EXPECT_NE(LockSheetKind::lock(one), LockSheetKind::lock(two));
  EXPECT_NE(LockSheetKind::lock(one).id(), LockSheetKind::lock(two).id());
  EXPECT_NE(LockSheetKind::lock(one), LockSheetKind::removeLock(one));
  EXPECT_EQ(LockSheetKind::reveal(), LockSheetKind::reveal());
}

}  // namespace

// The target's index is taken first, then the moved tab is removed and put in at that index. For b
// onto d the index is 3; without b the list is a, c, d, and index 3 is its end. For d onto b the
// index is 1, which puts d right before b.
TEST(TabOrder, MoveTakesTheTargetsIndexFromBeforeTheRemoval) {
  const std::vector<std::string> abcd{"a", "b", "c", "d"};
  struct Case {
    std::string moving, onto;
    std::vector<std::string> expected;
  };
  // The last three cases return the list unchanged: a tab dropped on itself, an unknown tab, and
  // an unknown target.
  const std::vector<Case> cases = {
      {"b", "d", {"a", "c", "d", "b"}},  // towards the end: lands after the target
      {"d", "b", {"a", "d", "b", "c"}},  // towards the front: lands before it
      {"a", "b", {"b", "a", "c", "d"}},
      {"b", "b", abcd},
      {"x", "b", abcd},
      {"b", "x", abcd},
  };
  for (const Case& c : cases) EXPECT_EQ(TabOrder::move(abcd, c.moving, c.onto), c.expected) << c.moving << "→" << c.onto;
  // The target c has index 3. Removing the first a leaves b, a, c, and the a goes back in at index
  // 3, the end.
  EXPECT_EQ(TabOrder::move({"a", "b", "a", "c"}, "a", "c"), (std::vector<std::string>{"b", "a", "c", "a"}))
      << "only the first occurrence moves";
}

TEST(TabDrag, PayloadIsItsJsonFormAndAnythingElseIsRefused) {
  const TabDrag drag{"context", "To-do"};
  // The payload is compared as text, so the order of its keys counts here. Reading is looser: the
  // keys may come in another order and unknown ones are ignored.
  EXPECT_EQ(drag.payload(), R"({"kind":"context","id":"To-do"})");
  EXPECT_EQ(TabDrag::fromPayload(drag.payload()), drag);
  EXPECT_EQ(TabDrag::fromPayload(R"({"id":"mail","extra":1,"kind":"sidebar"})"), (TabDrag{"sidebar", "mail"}));
  // Both keys have to be present and hold strings. Text that is not JSON gives nullopt as well and
  // must not throw, since a drop can bring any text.
  for (const char* bad : {"", "mail", "[]", R"({"kind":"sidebar"})", R"({"kind":"sidebar","id":3})",
                          R"({"kind":null,"id":"mail"})", "https://example.org/"})
    EXPECT_EQ(TabDrag::fromPayload(bad), std::nullopt) << bad;
}

TEST(TabDrag, APlaceRowTakesOnlyASidebarPlacesDrag) {
  struct Case {
    std::string payload;
    std::optional<std::string> place;
  };
  // A payload has to parse and its kind has to be exactly "sidebar". The context tab is well
  // formed and is refused for its kind alone, as is "Sidebar" with a capital.
  const Case cases[] = {
      {TabDrag::ofPlace("mail").payload(), "mail"},
      {R"({"id":"notes","kind":"sidebar"})", "notes"},
      {TabDrag{"context", "To-do"}.payload(), std::nullopt},  // a side-panel tab
      {R"({"kind":"Sidebar","id":"mail"})", std::nullopt},
      {"mail", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TabDrag::sidebarPlace(c.payload), c.place) << c.payload;
  EXPECT_EQ(TabDrag::ofPlace("rss"), (TabDrag{"sidebar", "rss"}));
}

}  // namespace places_tests
