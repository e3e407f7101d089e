#include "Chat/ChatActionsView.hpp"

#include <QVariantMap>

#include <set>

#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/ChatActions.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

QString qs(std::string_view text) { return qmlvalue::text(text); }

// Items whose operations are not built yet: they keep their place and show disabled (to-do extraction).
const std::set<std::string>& waiting() {
  static const std::set<std::string> ids{"todos"};
  return ids;
}

}  // namespace

ChatActionsView::ChatActionsView(QObject* parent) : QObject(parent) {}

QObject* ChatActionsView::view() const { return view_; }

void ChatActionsView::setView(QObject* object) {
  auto* view = qobject_cast<ContentView*>(object);
  if (view == view_) return;
  if (view_) disconnect(view_, nullptr, this, nullptr);
  view_ = view;
  if (view_) {
    connect(view_, &ContentView::modelChanged, this, &ChatActionsView::followModel);
    connect(view_, &ContentView::enabledCommandsChanged, this, &ChatActionsView::changed);
  }
  followModel();
  emit viewChanged();
}

void ChatActionsView::followModel() {
  if (model_.follow(view_ ? view_->model() : nullptr))
    model_.on({&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::kbsChanged,
               &AppModel::providerKindChanged},
              this, &ChatActionsView::changed);
  emit changed();
}

QVariantList ChatActionsView::items() const {
  QVariantList out;
  ChatActions::MenuState state;
  if (model_) {
    const auto chat = model_->selectedConversation();
    state = {.emptyChat = !chat || chat->messages.empty(),
             .canSave = view_->canSaveToKnowledgeBase(),
             .hasSection = !model_->kbs().empty(),
             .wikiMode = model_->currentWikiMode()};
  }
  for (const auto& item : ChatActions::items(state))
    out.append(QVariantMap{{"id", qs(item.id)},
                           {"section", qs(item.section)},
                           {"label", qs(item.label)},
                           {"symbol", qs(item.symbol)},
                           {"enabled", item.enabled && !waiting().contains(item.id)}});
  return out;
}

QVariantList ChatActionsView::wikiModes() const {
  QVariantList out;
  const WikiMode current = model_ ? model_->currentWikiMode() : WikiMode::off;
  for (const auto mode : allWikiModes)
    out.append(QVariantMap{{"label", qs(ChatActions::wikiModeLabel(mode))}, {"checked", mode == current}});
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
    if (item.prompt && qs(item.id) == id) {
      model_->send(*item.prompt);
      return;
    }
  if (id == "save") view_->run("save");
  else if (id == "import") model_->openImport(std::nullopt);
  else if (id == "createFile") model_->openCreateFile({}, std::nullopt);
  else if (id == "exportFile") model_->exportConversation();
  else if (id == "email") model_->setShowEmailDraft(true);
  else if (id == "newTodo") view_->run("addTodo");
  else if (id == "agent") model_->setShowAgent(true);
  else if (id == "rename") model_->promptRename();
  else if (id == "copy") model_->copyConversationAsMarkdown();
  else if (id == "palette") model_->setShowPalette(true);
}

void ChatActionsView::chooseWikiMode(int index) {
  if (!model_ || model_->kbs().empty() || index < 0 || index >= static_cast<int>(allWikiModes.size())) return;
  model_->setWikiMode(allWikiModes[static_cast<std::size_t>(index)]);
}

}  // namespace orvik
