#include "Chat/ChatActionsView.hpp"

#include <QVariantMap>

#include "AppModel/AppModel.hpp"
#include "Chat/ChatSheets.hpp"
#include "AppModel/ContentView.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/ChatActions.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

ChatActions::MenuState menuState(const AppModel* model) {
  if (model == nullptr) return {};
  const Conversation* chat = model->selectedChat();
  return {.emptyChat = chat == nullptr || chat->messages.empty(),
          .canSave = model->canSaveToKnowledgeBase(),
          .hasSection = !model->kbs().empty(),
          .wikiMode = model->sending().currentWikiMode(),
          .extracting = model->todoBusy()};
}

}  // namespace

ChatActionsView::ChatActionsView(QObject* parent) : QObject(parent) {}

void ChatActionsView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  // The chat, its Library use and the rule of the save command (the Library job, the feed reader's item).
  model_.on({&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::librarySectionsChanged,
             &ModelSource::choiceChanged, &AppModel::kbJobChanged, &AppModel::sidebarModeChanged,
             &AppModel::selectedFeedItemIDChanged, &AppModel::feedStateChanged, &AppModel::todoBusyChanged},
            this, &ChatActionsView::itemsChanged);
  model_.on({&ReplyStream::stateChanged}, this, &ChatActionsView::itemsChanged);
  emit modelChanged();
  emit itemsChanged();
}

bool ChatActionsView::canSave() const { return model_ && model_->canSaveToKnowledgeBase(); }

QVariantMap ChatActionsView::quick() const {
  const ChatActions::QuickButtons buttons = ChatActions::quickButtons(menuState(model_.get()));
  return {{"toDo", buttons.toDo}, {"calendar", buttons.calendar}, {"save", buttons.save}};
}

void ChatActionsView::runQuick(const QString& id) {
  if (!model_) return;
  const ChatActions::QuickButtons buttons = ChatActions::quickButtons(menuState(model_.get()));
  if (id == "toDo" && buttons.toDo) model_->extractTodos();
  else if (id == "calendar" && buttons.calendar) model_->extractEvents();
  else if (id == "save" && buttons.save) ContentView::run(*model_, "save");
}

QString ChatActionsView::saveHint() const { return model_ ? ContentView::saveHint(*model_) : QString(); }

QVariantList ChatActionsView::items() const {
  QVariantList out;
  for (const auto& item : ChatActions::items(menuState(model_.get()))) {
    // A label shows its keys after two spaces; a reader is told them as the item's shortcut, not its name.
    const QString label = qmlvalue::text(item.label);
    const qsizetype gap = label.indexOf(QStringLiteral("  "));
    out.append(QVariantMap{{"id", qmlvalue::text(item.id)},
                           {"section", qmlvalue::text(item.section)},
                           {"label", label},
                           {"name", gap < 0 ? label : label.left(gap)},
                           {"keys", gap < 0 ? QString() : label.mid(gap).trimmed()},
                           {"symbol", qmlvalue::text(item.symbol)},
                           {"enabled", item.enabled}});
  }
  return out;
}

QVariantList ChatActionsView::wikiModes() const {
  QVariantList out;
  const WikiMode current = model_ ? model_->sending().currentWikiMode() : WikiMode::off;
  for (const auto mode : allWikiModes)
    out.append(QVariantMap{{"label", qmlvalue::text(ChatActions::wikiModeLabel(mode))}, {"checked", mode == current}});
  return out;
}

void ChatActionsView::run(const QString& id) {
  if (!model_) return;
  bool enabled = false;
  for (const QVariant& item : items())
    if (item.toMap()["id"].toString() == id) enabled = item.toMap()["enabled"].toBool();
  if (!enabled) return;
  // A follow-up item sends its fixed text; a refusal speaks for itself through the notices.
  for (const auto& item : ChatActions::items({}))
    if (item.prompt && qmlvalue::text(item.id) == id) {
      model_->sending().send(*item.prompt);
      return;
    }
  if (id == "save") ContentView::run(*model_, "save");
  else if (id == "import") model_->openImport(std::nullopt);
  else if (id == "createFile") model_->openCreateFile({}, std::nullopt);
  else if (id == "exportFile") model_->exportConversation();
  else if (id == "email") model_->sheets().open(ChatSheets::emailDraft);
  else if (id == "todos") model_->extractTodos();
  else if (id == "newTodo") ContentView::run(*model_, "addTodo");
  else if (id == "agent") model_->openAgent(std::string());
  else if (id == "rename") model_->promptRename();
  else if (id == "copy") model_->copyConversationAsMarkdown();
  else if (id == "palette") model_->setShowPalette(true);
}

void ChatActionsView::chooseWikiMode(int index) {
  if (!model_ || model_->kbs().empty() || index < 0 || index >= static_cast<int>(allWikiModes.size())) return;
  model_->setWikiMode(allWikiModes[static_cast<std::size_t>(index)]);
}

}  // namespace orvik
