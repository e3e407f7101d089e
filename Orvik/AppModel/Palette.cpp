// What the app model keeps of the command palette, which lives in its own state: the Library use it cycles,
// and the index rebuild the Library's refresh waits for.
#include "AppModel/AppModel.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

using namespace sundrelane;

QCoro::Task<> AppModel::rebuildPaletteIndex() {
  if (paletteLink_.rebuild) co_await paletteLink_.rebuild();
}

void AppModel::cycleLibraryUse() {
  const auto current = std::find(allWikiModes.begin(), allWikiModes.end(), sending().currentWikiMode());
  const auto next = current == allWikiModes.end() || current + 1 == allWikiModes.end() ? allWikiModes.begin()
                                                                                         : current + 1;
  chats().setWikiMode(*next);
  notices_.report(PaletteTexts::libraryUseNotice(sending().currentWikiMode()), NoticeContext::info());
}

}  // namespace orvik
