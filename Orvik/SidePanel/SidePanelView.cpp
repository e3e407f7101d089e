#include "SidePanel/SidePanelView.hpp"

#include <algorithm>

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
    model_.on(&SidePanelState::changed, this, &SidePanelView::changed);
    Preferences& preferences = host()->preferences();
    for (auto setting : {&Preferences::contextTabOrderChanged, &Preferences::defaultContextTabChanged,
                         &Preferences::showCalendarChanged, &Preferences::calendarSideChanged})
      model_.keep(connect(&preferences, setting, this, &SidePanelView::changed));
    model_.on(&SidePanelState::chatsChanged, this, [this] {
      selectionMayHaveChanged();
      emit changed();
    });
    seenID_ = host()->selectedID();
    seenCount_ = messageCount();
    if (shown_) host()->chats().refreshRelated();
  }
  emit modelChanged();
  emit changed();
}

std::optional<std::size_t> SidePanelView::messageCount() const {
  if (!model_) return std::nullopt;
  const Conversation* chat = host()->selectedChat();
  if (chat == nullptr) return std::nullopt;
  return chat->messages.size();
}

void SidePanelView::selectionMayHaveChanged() {
  const auto id = host()->selectedID();
  const auto count = messageCount();
  if (id == seenID_ && count == seenCount_) return;
  seenID_ = id;
  seenCount_ = count;
  if (shown_) host()->chats().refreshRelated();
}

void SidePanelView::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (shown_ && model_) {
    seenID_ = host()->selectedID();
    seenCount_ = messageCount();
    host()->chats().refreshRelated();
  }
  emit shownChanged();
}

QList<PanelTabValue> SidePanelView::tabs() const {
  QList<PanelTabValue> out;
  if (!model_) return out;
  for (const auto tab : host()->preferences().contextTabOrder()) {
    const auto launchTab = host()->preferences().defaultContextTab();
    out.append({qmlvalue::text(rawValue(tab)), qmlvalue::text(rawValue(tab)), tab == host()->contextTab(),
                tab == launchTab, qmlvalue::text(Texts::defaultTabMenuText(tab, launchTab))});
  }
  return out;
}

QString SidePanelView::currentTab() const { return model_ ? qmlvalue::text(rawValue(host()->contextTab())) : QString(); }

void SidePanelView::selectTab(const QString& id) {
  const auto tab = tabNamed(id);
  if (!model_ || !tab || *tab == host()->contextTab()) return;
  host()->setContextTab(*tab);
}

bool SidePanelView::dropOnTab(const QString& payload, const QString& target) {
  const auto drag = TabDrag::fromPayload(payload.toStdString());
  const auto onto = tabNamed(target);
  if (!model_ || !drag || drag->kind != "context" || !onto) return false;
  host()->moveContextTab(drag->id, *onto);
  return true;
}

QString SidePanelView::dragPayload(const QString& id) const {
  return qmlvalue::text(TabDrag{"context", id.toStdString()}.payload());
}

void SidePanelView::makeDefault(const QString& id) {
  if (const auto tab = tabNamed(id); model_ && tab) host()->preferences().setDefaultContextTab(*tab);
}

QString SidePanelView::wikiMode() const { return model_ ? qmlvalue::text(rawValue(host()->sending().currentWikiMode())) : QString("off"); }

int SidePanelView::wikiModeIndex() const {
  const WikiMode mode = model_ ? host()->sending().currentWikiMode() : WikiMode::off;
  return static_cast<int>(std::find(allWikiModes.begin(), allWikiModes.end(), mode) - allWikiModes.begin());
}

QStringList SidePanelView::wikiModeTitles() const {
  QStringList out;
  for (const auto mode : allWikiModes) out.append(qmlvalue::text(title(mode)));
  return out;
}

QString SidePanelView::wikiModeExplanation() const {
  return qmlvalue::text(explanation(model_ ? host()->sending().currentWikiMode() : WikiMode::off));
}

bool SidePanelView::wikiModeEnabled() const { return model_ && host()->hasOpenSection(); }

QString SidePanelView::cloudNote() const {
  if (!model_) return {};
  return qmlvalue::text(Texts::cloudLibraryNote(host()->models().providerKind(), host()->sending().currentWikiMode()).value_or(""));
}

void SidePanelView::chooseWikiMode(int index) {
  if (!model_ || !host()->hasOpenSection() || index < 0 || index >= static_cast<int>(allWikiModes.size())) return;
  if (host()->selectedChat() == nullptr) {
    emit changed();  // the control goes back to what the model says
    return;
  }
  host()->chats().setWikiMode(allWikiModes[static_cast<std::size_t>(index)]);
}

QStringList SidePanelView::attachments() const {
  QStringList out;
  if (!model_) return out;
  if (const Conversation* chat = host()->selectedChat(); chat && chat->attachments)
    for (const auto& attachment : *chat->attachments) out.append(qmlvalue::text(attachment.name));
  return out;
}

QList<PageLinkValue> SidePanelView::relatedPages() const {
  QList<PageLinkValue> out;
  if (!model_) return out;
  for (const auto& page : host()->chats().relatedPages())
    out.append({qmlvalue::text(Texts::relatedPageLabel(page, host()->sectionCount())), qmlvalue::text(page.source())});
  return out;
}

QList<RelatedChatValue> SidePanelView::relatedChats() const {
  QList<RelatedChatValue> out;
  if (!model_) return out;
  for (const auto& match : host()->chats().relatedChats())
    out.append({qmlvalue::text(match.id.string()), qmlvalue::text(match.title),
                qmlvalue::text(Texts::sharedWordsHelp(match.sharedWords))});
  return out;
}

void SidePanelView::openChat(const QString& id) {
  const auto uuid = Uuid::parse(id.toStdString());
  if (!model_ || !uuid) return;
  host()->showChat(*uuid);
}

QList<PageLinkValue> SidePanelView::lastSources() const {
  QList<PageLinkValue> out;
  if (!model_) return out;
  for (const auto& source : Texts::lastSources(host()->selectedChat())) {
    // Until pages are looked up by source, a source is labelled by its page path.
    const auto hash = source.find('#');
    const std::string label = hash == std::string::npos ? source : source.substr(hash + 1);
    out.append({qmlvalue::text(label), qmlvalue::text(source)});
  }
  return out;
}

void SidePanelView::openSource(const QString& text) {
  if (model_) host()->openSource(text.toStdString());
}

QString SidePanelView::saveHint() const { return model_ ? host()->saveHint() : QString(); }

bool SidePanelView::canSave() const { return model_ && host()->canSave(); }

void SidePanelView::save() {
  if (canSave()) host()->save();
}

bool SidePanelView::showsCalendar() const {
  return model_ && host()->preferences().showCalendar() && host()->preferences().calendarSide() == CalendarSide::right;
}

}  // namespace orvik
