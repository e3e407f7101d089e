/*
 * Works out the chat's menu and quick buttons from the host's state each time they are read, and
 * passes the chosen command on to the host. No result is stored: menuState() condenses the host
 * into a few flags, ChatActions judges those, and itemsChanged makes QML read everything again.
 * run() and runQuick() apply the same rules once more before they act, so a click on an outdated
 * menu does nothing.
 */
#include "Chat/ChatActionsView.hpp"

#include "Chat/ChatSheets.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/ChatActions.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Without a host the default state is returned, so items() and quick() need no null check of their
// own.
ChatActions::MenuState menuState(const ChatScreenHost* host) {
  if (host == nullptr) return {};
  const Conversation* chat = host->selectedChat();
  return {.emptyChat = chat == nullptr || chat->messages.empty(),
          .canSave = host->canSave(),
          .hasSection = host->hasOpenSection(),
          .wikiMode = host->sending().currentWikiMode(),
          .extracting = host->todoBusy()};
}

}  // namespace

ChatActionsView::ChatActionsView(QObject* parent) : QObject(parent) {}

void ChatActionsView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  // The chat, its Library use and the rule of the save command (the Library job, the feed reader's item).
  for (auto changed : {&ChatScreenState::selectedIDChanged, &ChatScreenState::conversationsChanged,
                       &ChatScreenState::sectionsChanged, &ChatScreenState::saveRuleChanged,
                       &ChatScreenState::todoBusyChanged})
    model_.on(changed, this, &ChatActionsView::itemsChanged);
  if (model_) {
    // The model source and the reply stream are objects apart from the state, so each needs its
    // own connection, which is handed to model_.
    model_.keep(connect(&host()->models(), &ModelSource::choiceChanged, this, &ChatActionsView::itemsChanged));
    model_.keep(connect(&host()->sending().reply(), &ReplyStream::stateChanged, this, &ChatActionsView::itemsChanged));
  }
  // Both signals go out after the connections are made, and also when the new model is none, so
  // that QML drops what the old one showed.
  emit modelChanged();
  emit itemsChanged();
}

bool ChatActionsView::canSave() const { return model_ && host()->canSave(); }

QuickAvailability ChatActionsView::quick() const {
  const ChatActions::QuickButtons buttons = ChatActions::quickButtons(menuState(host()));
  return {.toDo = buttons.toDo, .calendar = buttons.calendar, .save = buttons.save};
}

void ChatActionsView::runQuick(const QString& id) {
  if (!model_) return;
  // The buttons are judged again at the click, since the state may have changed after QML last
  // read quick().
  const ChatActions::QuickButtons buttons = ChatActions::quickButtons(menuState(host()));
  if (id == "toDo" && buttons.toDo) host()->extractTodos();
  else if (id == "calendar" && buttons.calendar) host()->extractEvents();
  else if (id == "save" && buttons.save) host()->save();
}

QString ChatActionsView::saveHint() const { return model_ ? host()->saveHint() : QString(); }

QList<ChatActionItem> ChatActionsView::items() const {
  QList<ChatActionItem> out;
  for (const auto& item : ChatActions::items(menuState(host()))) {
    // A label shows its keys after two spaces; a reader is told them as the item's shortcut, not its name.
    const QString label = qmlvalue::text(item.label);
    // "Save  Ctrl+S" has its gap at 4, so the name is "Save" and the keys are "Ctrl+S" once the
    // leading spaces are trimmed. A label without two spaces gives -1 and is all name, with empty
    // keys.
    const qsizetype gap = label.indexOf(QStringLiteral("  "));
    out.append({.id = qmlvalue::text(item.id),
                .section = qmlvalue::text(item.section),
                .label = label,
                .name = gap < 0 ? label : label.left(gap),
                .keys = gap < 0 ? QString() : label.mid(gap).trimmed(),
                .symbol = qmlvalue::text(item.symbol),
                .enabled = item.enabled});
  }
  return out;
}

QList<WikiModeChoice> ChatActionsView::wikiModes() const {
  QList<WikiModeChoice> out;
  // Without a model the off mode is the one ticked.
  const WikiMode current = model_ ? host()->sending().currentWikiMode() : WikiMode::off;
  for (const auto mode : allWikiModes)
    out.append({.label = qmlvalue::text(ChatActions::wikiModeLabel(mode)), .checked = mode == current});
  return out;
}

void ChatActionsView::run(const QString& id) {
  if (!model_) return;
  bool enabled = false;
  for (const ChatActionItem& item : items())
    if (item.id == id) enabled = item.enabled;
  // An id that is not in the menu leaves enabled false and stops here too.
  if (!enabled) return;
  // A follow-up item sends its fixed text; a refusal speaks for itself through the notices.
  for (const auto& item : ChatActions::items({}))
    if (item.prompt && qmlvalue::text(item.id) == id) {
      // The items of a default state will do for this search, because only the id and the prompt
      // are read from them; whether the item may run was settled above.
      host()->sending().send(*item.prompt);
      return;
    }
  // The local name hides the method, hence the this-> in the call. An enabled id without a branch
  // below does nothing.
  ChatScreenHost& host = *this->host();
  if (id == "save") host.save();
  else if (id == "import") host.openImport();
  else if (id == "createFile") host.openCreateFile();
  else if (id == "exportFile") host.exportConversation();
  else if (id == "email") host.sheets().open(ChatSheets::emailDraft);
  else if (id == "todos") host.extractTodos();
  else if (id == "newTodo") host.addTodo();
  else if (id == "agent") host.openAgent();
  else if (id == "rename") host.chats().promptRename();
  else if (id == "copy") host.copyConversationAsMarkdown();
  else if (id == "palette") host.showPalette();
}

void ChatActionsView::chooseWikiMode(int index) {
  // The index comes from QML, so its range is checked before the cast, which would turn a negative
  // value into a huge one. It counts in allWikiModes, the same order that wikiModes() lists.
  if (!model_ || !host()->hasOpenSection() || index < 0 || index >= static_cast<int>(allWikiModes.size())) return;
  host()->chats().setWikiMode(allWikiModes[static_cast<std::size_t>(index)]);
}

}  // namespace orvik
