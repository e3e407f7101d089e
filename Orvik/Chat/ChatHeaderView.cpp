/*
 * Supplies the chat header by asking the host on each property read, and passes the header's
 * clicks back to the host's parts. follow() ties the signals of the state, the preferences, the
 * model source and the send pipeline to the header's own notify signals, so a change makes QML
 * read again just the properties it concerns. The getters keep no copies and have a fallback for
 * when there is no host or no open chat. The actions emit nothing themselves: the header changes
 * when the part they called signals.
 */
#include "Chat/ChatHeaderView.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "ChatScreen/HeaderTexts.hpp"

namespace orvik {

using namespace sundrelane;
namespace Texts = sundrelane::HeaderTexts;

namespace {

// These words join lockItems(), which sends them to QML, to runLockItem(), which compares against
// them, so a word changed here must change there as well.
const char* actionName(Texts::LockItem::Action action) {
  switch (action) {
    case Texts::LockItem::Action::lockNow: return "lockNow";
    case Texts::LockItem::Action::removeLock: return "removeLock";
    case Texts::LockItem::Action::lock: return "lock";
    case Texts::LockItem::Action::reveal: return "reveal";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new action is not handled.
  return "";
}

}  // namespace

// The static_casts in host() and follow() rely on model() being of the type named here, or null.
ChatHeaderView::ChatHeaderView(QObject* parent) : StateView(ChatScreenState::staticMetaObject, parent) {}

ChatScreenHost* ChatHeaderView::host() const {
  auto* state = static_cast<ChatScreenState*>(model());
  return state ? &state->host() : nullptr;
}

void ChatHeaderView::follow() {
  auto* state = static_cast<ChatScreenState*>(model());
  ChatScreenHost* reach = host();
  // The host's parts are null whenever the state is, so the calls below take the same path with
  // and without a model.
  Preferences* preferences = reach ? &reach->preferences() : nullptr;
  ModelSource* models = reach ? &reach->models() : nullptr;
  group(state, {&ChatScreenState::selectedIDChanged, &ChatScreenState::conversationsChanged},
        &ChatHeaderView::chatChanged);
  on(state, {&ChatScreenState::focusModeChanged}, &ChatHeaderView::columnsChanged);
  group(preferences, {&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged},
        &ChatHeaderView::columnsChanged);
  group(models, {&ModelSource::choiceChanged, &ModelSource::localModelsChanged, &ModelSource::labelsChanged},
        &ChatHeaderView::providerChanged);
  group(reach ? &reach->sending() : nullptr, {&SendPipeline::sendUnderWayChanged}, &ChatHeaderView::sendingChanged);
  // The lock menu's items depend on the chat's messages and incognito flag as well as on its lock.
  group(state,
        {&ChatScreenState::selectedIDChanged, &ChatScreenState::conversationsChanged,
         &ChatScreenState::lockRecordsChanged},
        &ChatHeaderView::lockChanged);
}

bool ChatHeaderView::canChooseModel() const { return host() && !host()->sending().sendUnderWay(); }

const Conversation* ChatHeaderView::chat() const { return host() ? host()->selectedChat() : nullptr; }

QString ChatHeaderView::title() const { return chat() ? qmlvalue::text(chat()->title) : QStringLiteral("Orvik"); }

bool ChatHeaderView::hasChat() const { return chat() != nullptr; }

bool ChatHeaderView::hasMessages() const { return chat() && !chat()->messages.empty(); }

bool ChatHeaderView::isPrivate() const { return chat() && chat()->sensitivity == Sensitivity::sensitive; }

// The flag is optional in the chat, and an unset one counts as not incognito.
bool ChatHeaderView::isIncognito() const { return chat() && chat()->isIncognito.value_or(false); }

// In focus mode the button stays away even though the sidebar is hidden; showPanelButton() follows
// the same rule.
bool ChatHeaderView::showSidebarButton() const { return host() && !host()->preferences().showSidebar() && !host()->focusMode(); }

bool ChatHeaderView::showPanelButton() const {
  return host() && !host()->preferences().showContextPanel() && !host()->focusMode();
}

WhereItRuns ChatHeaderView::whereItRuns() const {
  // Without a host the chip shows the texts for the ollama provider, so its fields are still
  // filled in.
  const auto where = host() ? Texts::whereItRuns(host()->models().providerKind(),
                                                 host()->models().remoteModels().contains(host()->models().currentModel()))
                            : Texts::whereItRuns(ProviderKind::ollama);
  return {.runsHere = where.runsHere,
          .label = qmlvalue::text(where.label),
          .symbol = qmlvalue::text(where.symbol),
          .help = qmlvalue::text(where.help),
          .heading = qmlvalue::text(where.heading),
          .text = qmlvalue::text(where.text)};
}

QList<ProviderChoice> ChatHeaderView::providers() const {
  QList<ProviderChoice> out;
  // The list does not depend on the host, which is why its property can be CONSTANT.
  for (const auto kind : allProviderKinds())
    out.append({.id = qmlvalue::text(rawValue(kind)), .name = qmlvalue::text(displayName(kind))});
  return out;
}

QString ChatHeaderView::provider() const { return host() ? qmlvalue::text(rawValue(host()->models().providerKind())) : QString(); }

int ChatHeaderView::providerIndex() const {
  if (!host()) return -1;
  // Both iterators must come from one container for the subtraction to hold, so the kinds are kept
  // in a local. The position matches providers(), which walks the same sequence.
  const auto kinds = allProviderKinds();
  const auto found = std::ranges::find(kinds, host()->models().providerKind());
  return found == kinds.end() ? -1 : static_cast<int>(found - kinds.begin());
}

QString ChatHeaderView::modelField() const {
  if (!host()) return QStringLiteral("status");
  // The second argument says whether there is a local model to list. The status case shares its
  // answer with the missing host.
  switch (Texts::modelField(host()->models().providerKind(), !host()->models().chatModels().empty())) {
    case Texts::ModelField::text: return QStringLiteral("text");
    case Texts::ModelField::menu: return QStringLiteral("menu");
    case Texts::ModelField::status: break;
  }
  return QStringLiteral("status");
}

QString ChatHeaderView::currentModel() const { return host() ? qmlvalue::text(host()->models().currentModel()) : QString(); }

// A missing host reads as a local server that is not running.
QString ChatHeaderView::localStatus() const { return qmlvalue::text(Texts::localStatus(host() && host()->models().ollamaRunning())); }

QList<LocalModelItem> ChatHeaderView::localModels() const {
  QList<LocalModelItem> out;
  if (!host()) return out;
  // If the model in force is not among the chat models, no entry is bold.
  const std::string current = host()->models().currentModel();
  for (const auto& name : host()->models().chatModels())
    out.append({.name = qmlvalue::text(name),
                .title = qmlvalue::text(Texts::localModelTitle(host()->models().modelDisplayName(name),
                                                               host()->models().remoteModels().contains(name))),
                .bold = name == current});
  return out;
}

LocalModelLabel ChatHeaderView::modelLabel() const {
  if (!host()) return {};
  const std::string current = host()->models().currentModel();
  const auto descriptor = host()->models().modelDescriptor(current);
  // The accuracy stars alone decide rated. Both rating texts are filled in even at 0 stars, so a
  // reader must check rated before using them.
  return {.rated = descriptor.accuracyStars > 0,
          .accuracy = qmlvalue::text(Texts::ratingWord(descriptor.accuracyStars) + " accuracy"),
          .speed = qmlvalue::text(Texts::ratingWord(descriptor.speedStars) + " speed"),
          .name = qmlvalue::text(host()->models().modelDisplayName(current))};
}

QString ChatHeaderView::modelHelp() const {
  if (!host()) return {};
  const std::string current = host()->models().currentModel();
  return qmlvalue::text(Texts::modelMenuHelp(host()->models().modelDisplayName(current), host()->models().modelNote(current)));
}

bool ChatHeaderView::locked() const {
  // A chat counts as locked when the lock records hold an entry for its id; with no chat open the
  // answer is false.
  const auto id = host() ? host()->selectedID() : std::nullopt;
  return id && host()->locks().lockRecords().contains(*id);
}

QString ChatHeaderView::lockHelp() const { return qmlvalue::text(Texts::lockHelp(locked())); }

QList<LockMenuItem> ChatHeaderView::lockItems() const {
  QList<LockMenuItem> out;
  for (const auto& item : Texts::lockItems(locked(), isIncognito(), hasMessages())) {
    out.append({.action = actionName(item.action),
                .text = qmlvalue::text(item.text),
                .symbol = qmlvalue::text(item.symbol),
                .enabled = item.enabled,
                .dividerBefore = item.dividerBefore});
  }
  return out;
}

int ChatHeaderView::groupsInRow(double room, const QVariantList& widths, int menuless, double overflowWidth) {
  // Counts the leading groups only: it stops at the first one that does not fit, so a narrower
  // group further on is never pulled forward.
  const auto fitting = [&widths](double space) {
    int count = 0;
    double used = 0;
    for (const QVariant& width : widths) {
      used += width.toDouble();
      if (used > space + 0.5) break;  // half a point for the rounding of text widths
      ++count;
    }
    return count;
  };
  const int all = static_cast<int>(widths.size());
  const int plain = fitting(room);
  // Take widths 100, 80 and 60, menuless 1 and an overflow button of 30. With room 200 two groups
  // fit, and as only the menuless one leaves, no button is needed and 2 is returned. With room 120
  // one group fits, so a group that needs the button leaves too, and the count is made again with
  // 90, which gives 0. The clamp keeps the threshold between 0 and the number of groups.
  if (plain >= all - std::clamp(menuless, 0, all)) return plain;
  // The smaller count wins, so even a negative overflowWidth cannot bring in more groups than fit
  // the full room.
  return std::min(plain, fitting(room - overflowWidth));
}

void ChatHeaderView::togglePrivate() {
  // hasChat() is true only with a host, so it covers the null check for both.
  if (hasChat()) host()->chats().setSensitivity(isPrivate() ? Sensitivity::normal : Sensitivity::sensitive);
}

void ChatHeaderView::toggleIncognito() {
  if (hasChat()) host()->chats().setIncognito(!isIncognito());
}

void ChatHeaderView::showSidebar() {
  if (host()) host()->preferences().setShowSidebar(true);
}

void ChatHeaderView::showPanel() {
  if (host()) host()->preferences().setShowContextPanel(true);
}

void ChatHeaderView::chooseProvider(const QString& id) {
  // The id is a raw value as given out by providers(); one that matches no kind is ignored.
  if (const auto kind = providerKindFromRawValue(id.toStdString()); host() && kind) host()->models().setProvider(*kind);
}

void ChatHeaderView::typeModel(const QString& name) {
  if (host()) host()->models().typeModel(name.toStdString());
}

void ChatHeaderView::chooseModel(const QString& name) {
  if (host()) host()->models().setModel(name.toStdString());
}

void ChatHeaderView::retry() {
  if (host()) host()->models().refreshOllama();
}

void ChatHeaderView::runLockItem(const QString& action) {
  // This is a copy of the id, so it stays the chat that was clicked even when an action moves the
  // selection.
  const auto id = host() ? host()->selectedID() : std::nullopt;
  if (!id) return;
  for (const LockMenuItem& item : lockItems()) {
    // The items are built anew for this check, so an action that has since been disabled or has
    // left the menu does nothing.
    if (item.action != action || !item.enabled) continue;
    if (action == "lockNow") host()->locks().lockNowAndMoveOn(*id);
    else if (action == "lock") host()->showLockSheet(LockSheetKind::lock(*id));
    else if (action == "removeLock") host()->showLockSheet(LockSheetKind::removeLock(*id));
    else if (action == "reveal") host()->showLockSheet(LockSheetKind::reveal());
    // At most one item runs per click; the rest of the list was built for the state before the
    // action.
    return;
  }
}

}  // namespace orvik
