#include "SidePanel/SidePanelView.hpp"

#include <QVariantMap>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/ChatActions.hpp"
#include "ChatScreen/SidePanelTexts.hpp"
#include "Navigation/TabOrder.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;
namespace Texts = sundrelane::SidePanelTexts;

namespace {

std::optional<ContextTab> tabNamed(const QString& id) { return fromRawValue<ContextTab>(id.toStdString()); }

}  // namespace

SidePanelView::SidePanelView(QObject* parent) : QObject(parent) {}

void SidePanelView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  if (model_) {
    model_.on({&AppModel::contextTabChanged, &Preferences::contextTabOrderChanged, &Preferences::defaultContextTabChanged,
               &ModelSource::choiceChanged, &AppModel::librarySectionsChanged,
               &AppModel::relatedPagesChanged, &AppModel::relatedChatsChanged, &AppModel::sidebarModeChanged,
               &AppModel::selectedFeedItemIDChanged, &AppModel::feedStateChanged, &AppModel::kbJobChanged,
               &Preferences::showCalendarChanged, &Preferences::calendarSideChanged},
              this, &SidePanelView::changed);
    model_.on({&ReplyStream::stateChanged}, this, &SidePanelView::changed);
    model_.on({&AppModel::selectedIDChanged, &AppModel::conversationsChanged}, this, [this] {
      selectionMayHaveChanged();
      emit changed();
    });
    seenID_ = model_->selectedID();
    seenCount_ = messageCount();
    if (shown_) model_->refreshRelated();
  }
  emit modelChanged();
  emit changed();
}

std::optional<std::size_t> SidePanelView::messageCount() const {
  if (!model_) return std::nullopt;
  const Conversation* chat = model_->selectedChat();
  if (chat == nullptr) return std::nullopt;
  return chat->messages.size();
}

void SidePanelView::selectionMayHaveChanged() {
  const auto id = model_->selectedID();
  const auto count = messageCount();
  if (id == seenID_ && count == seenCount_) return;
  seenID_ = id;
  seenCount_ = count;
  if (shown_) model_->refreshRelated();
}

void SidePanelView::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (shown_ && model_) {
    seenID_ = model_->selectedID();
    seenCount_ = messageCount();
    model_->refreshRelated();
  }
  emit shownChanged();
}

QVariantList SidePanelView::tabs() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto tab : model_->preferences().contextTabOrder()) {
    out.append(QVariantMap{{"id", qmlvalue::text(rawValue(tab))},
                           {"title", qmlvalue::text(rawValue(tab))},
                           {"selected", tab == model_->contextTab()},
                           {"isDefault", tab == model_->preferences().defaultContextTab()},
                           {"menuText", qmlvalue::text(Texts::defaultTabMenuText(tab, model_->preferences().defaultContextTab()))}});
  }
  return out;
}

QString SidePanelView::currentTab() const { return model_ ? qmlvalue::text(rawValue(model_->contextTab())) : QString(); }

void SidePanelView::selectTab(const QString& id) {
  const auto tab = tabNamed(id);
  if (!model_ || !tab || *tab == model_->contextTab()) return;
  model_->setContextTab(*tab);
}

bool SidePanelView::dropOnTab(const QString& payload, const QString& target) {
  const auto drag = TabDrag::fromPayload(payload.toStdString());
  const auto onto = tabNamed(target);
  if (!model_ || !drag || drag->kind != "context" || !onto) return false;
  model_->moveContextTab(drag->id, *onto);
  return true;
}

QString SidePanelView::dragPayload(const QString& id) const {
  return qmlvalue::text(TabDrag{"context", id.toStdString()}.payload());
}

void SidePanelView::makeDefault(const QString& id) {
  if (const auto tab = tabNamed(id); model_ && tab) model_->preferences().setDefaultContextTab(*tab);
}

QString SidePanelView::wikiMode() const { return model_ ? qmlvalue::text(rawValue(model_->sending().currentWikiMode())) : QString("off"); }

int SidePanelView::wikiModeIndex() const {
  const WikiMode mode = model_ ? model_->sending().currentWikiMode() : WikiMode::off;
  return static_cast<int>(std::find(allWikiModes.begin(), allWikiModes.end(), mode) - allWikiModes.begin());
}

QStringList SidePanelView::wikiModeTitles() const {
  QStringList out;
  for (const auto mode : allWikiModes) out.append(qmlvalue::text(title(mode)));
  return out;
}

QString SidePanelView::wikiModeExplanation() const {
  return qmlvalue::text(explanation(model_ ? model_->sending().currentWikiMode() : WikiMode::off));
}

bool SidePanelView::wikiModeEnabled() const { return model_ && !model_->kbs().empty(); }

QString SidePanelView::cloudNote() const {
  if (!model_) return {};
  return qmlvalue::text(Texts::cloudLibraryNote(model_->models().providerKind(), model_->sending().currentWikiMode()).value_or(""));
}

void SidePanelView::chooseWikiMode(int index) {
  if (!model_ || model_->kbs().empty() || index < 0 || index >= static_cast<int>(allWikiModes.size())) return;
  if (model_->selectedChat() == nullptr) {
    emit changed();  // the control goes back to what the model says
    return;
  }
  model_->setWikiMode(allWikiModes[static_cast<std::size_t>(index)]);
}

QStringList SidePanelView::attachments() const {
  QStringList out;
  if (!model_) return out;
  if (const Conversation* chat = model_->selectedChat(); chat && chat->attachments)
    for (const auto& attachment : *chat->attachments) out.append(qmlvalue::text(attachment.name));
  return out;
}

QVariantList SidePanelView::relatedPages() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto& page : model_->relatedPages())
    out.append(QVariantMap{{"label", qmlvalue::text(Texts::relatedPageLabel(page, model_->workspaces().size()))},
                           {"source", qmlvalue::text(page.source())}});
  return out;
}

QVariantList SidePanelView::relatedChats() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto& match : model_->relatedChats())
    out.append(QVariantMap{{"id", qmlvalue::text(match.id.string())},
                           {"title", qmlvalue::text(match.title)},
                           {"help", qmlvalue::text(Texts::sharedWordsHelp(match.sharedWords))}});
  return out;
}

void SidePanelView::openChat(const QString& id) {
  const auto uuid = Uuid::parse(id.toStdString());
  if (!model_ || !uuid) return;
  model_->setSidebarMode(SidebarMode::chats);
  model_->setSelectedID(*uuid);
}

QVariantList SidePanelView::lastSources() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto& source : Texts::lastSources(model_->selectedChat())) {
    // Until pages are looked up by source, a source is labelled by its page path.
    const auto hash = source.find('#');
    const std::string label = hash == std::string::npos ? source : source.substr(hash + 1);
    out.append(QVariantMap{{"label", qmlvalue::text(label)}, {"source", qmlvalue::text(source)}});
  }
  return out;
}

void SidePanelView::openSource(const QString& text) {
  if (model_) model_->openSource(text.toStdString());
}

QString SidePanelView::saveHint() const { return model_ ? ContentView::saveHint(*model_) : QString(); }

bool SidePanelView::canSave() const { return model_ && model_->canSaveToKnowledgeBase(); }

void SidePanelView::save() {
  if (canSave()) ContentView::run(*model_, "save");
}

bool SidePanelView::showsCalendar() const {
  return model_ && model_->preferences().showCalendar() && model_->preferences().calendarSide() == CalendarSide::right;
}

}  // namespace orvik
