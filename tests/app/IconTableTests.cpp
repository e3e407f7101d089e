/*
 * Collects the symbol names used on the chat page and draws each through one IconProvider,
 * checking that it is in the icon table, leaves visible pixels and looks like no other. The names
 * come partly from a list kept by hand and partly from calling the page's own rules with differing
 * states. A second test samples single pixels to tell a filled symbol from its outline.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <set>
#include <string>

#include "ChatScreen/ChatActions.hpp"
#include "ChatScreen/HeaderTexts.hpp"
#include "ChatScreen/NoticeRows.hpp"
#include "ChatScreen/Strips.hpp"
#include "Icons/IconProvider.hpp"
#include "Records/SuggestedPrompts.hpp"

namespace icon_table_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Every symbol the chat page can show: the names its rules hand to the screen, and those its views name.
std::set<std::string> chatPageSymbols() {
  // A symbol named only in a view is checked only if it stands in this list. Being a set matters:
  // a name that several sources give is drawn once, where a second drawing would match its own
  // first image and fail the test below.
  std::set<std::string> names{
      // Header, strips, notices, side panel and empty state.
      "sidebar.left", "sidebar.right", "key", "key.fill", "sparkles", "xmark", "leaf", "magnifyingglass",
      "doc.text", "paperclip", "bubble.left", "chevron.right", "checklist", "calendar.badge.plus",
      "tray.and.arrow.down",
      // Composer, attachment strip and message bubbles.
      "mic", "mic.fill", "arrow.up", "stop.fill", "waveform", "xmark.circle.fill", "leaf.fill", "chevron.down",
      "chevron.up", "speaker.wave.2.circle", "stop.circle.fill", "doc.on.doc", "square.and.arrow.up",
      "hand.thumbsup", "hand.thumbsup.fill", "hand.thumbsdown", "hand.thumbsdown.fill",
      // The local model's rating in the model menu.
      "scope", "bolt.fill"};
  for (const auto& item : ChatActions::items({})) names.insert(item.symbol);
  for (const bool locked : {false, true})
    for (const auto& item : HeaderTexts::lockItems(locked, false, true)) names.insert(item.symbol);
  for (const auto kind : {ProviderKind::ollama, ProviderKind::anthropic})
    names.insert(HeaderTexts::whereItRuns(kind).symbol);
  for (const auto job : {NoticeState::Job::working, NoticeState::Job::review}) {
    // All four texts are set at once, so one call for each job gathers the symbols of whatever
    // rows they give.
    const NoticeState state{.job = job, .jobSheetVisible = false, .sidebarShown = false, .libraryNotice = "Saved",
                            .infoNotice = "Moved", .todoToMove = "Call", .errorMessage = "Failed"};
    for (const auto& row : noticeRows(state)) names.insert(row.symbol);
  }
  for (const bool muted : {false, true}) names.insert(Strips::wakeStrip(true, false, muted, false, true, {}).symbol);
  for (const auto* prompts : {&SuggestedPrompts::attachmentPrompts(), &SuggestedPrompts::libraryPrompts(),
                              &SuggestedPrompts::generalPrompts()})
    for (const auto& prompt : *prompts) names.insert(prompt.symbol);
  return names;
}

// Looks at alpha, not colour, because the symbols are drawn in black and a fully transparent pixel
// can read as black too. An image without pixels gives false.
bool drawsAnything(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

}  // namespace

TEST(IconTable, EverySymbolOfTheChatPageDrawsAnImageOfItsOwn) {
  IconProvider provider;
  std::map<QByteArray, std::string> drawnBy;
  for (const auto& name : chatPageSymbols()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IconTable::find(name).has_value());
    const QImage image =
        provider.requestImage(QString::fromStdString(name) + "?color=000000", nullptr, QSize(24, 24));
    EXPECT_TRUE(drawsAnything(image));
    // The bytes are copied, so the key outlives the image of this round.
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    // An insertion that finds the same bytes keeps the earlier entry, so the message can name the
    // symbol drawn first.
    const auto [seen, added] = drawnBy.emplace(pixels, name);
    EXPECT_TRUE(added) << "draws the same image as " << seen->second;
  }
}

TEST(IconTable, AFilledSymbolFillsItsClosedShapesButKeepsItsOpenLines) {
  IconProvider provider;
  const auto draw = [&](const char* name) {
    return provider.requestImage(QString::fromUtf8(name) + "?color=000000", nullptr, QSize(48, 48));
  };
  // The inside of the microphone's head is filled; below it, inside the stand's bow, stays empty.
  const QImage outline = draw("mic");
  const QImage filled = draw("mic.fill");
  // Empty in the outline, so ink at this same point in the filled symbol comes from the fill and
  // not from a line.
  EXPECT_EQ(qAlpha(outline.pixel(24, 12)), 0);
  EXPECT_GT(qAlpha(filled.pixel(24, 12)), 0);
  EXPECT_EQ(qAlpha(filled.pixel(24, 34)), 0);
}

}  // namespace icon_table_tests
