#include "Chat/ChatHeaderView.hpp"

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/HeaderTexts.hpp"

namespace orvik {

using namespace sundrelane;
namespace Texts = sundrelane::HeaderTexts;

namespace {

const char* actionName(Texts::LockItem::Action action) {
  switch (action) {
    case Texts::LockItem::Action::lockNow: return "lockNow";
    case Texts::LockItem::Action::removeLock: return "removeLock";
    case Texts::LockItem::Action::lock: return "lock";
    case Texts::LockItem::Action::reveal: return "reveal";
  }
  return "";
}

}  // namespace

ChatHeaderView::ChatHeaderView(QObject* parent) : ModelView(parent) {}

void ChatHeaderView::follow() {
  group({&AppModel::selectedIDChanged, &AppModel::conversationsChanged}, &ChatHeaderView::chatChanged);
  group({&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged, &AppModel::focusModeChanged},
        &ChatHeaderView::columnsChanged);
  group({&ModelSource::choiceChanged, &ModelSource::localModelsChanged, &ModelSource::labelsChanged},
        &ChatHeaderView::providerChanged);
  group({&SendPipeline::sendUnderWayChanged}, &ChatHeaderView::sendingChanged);
  // The lock menu's items depend on the chat's messages and incognito flag as well as on its lock.
  group({&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::lockRecordsChanged},
        &ChatHeaderView::lockChanged);
}

bool ChatHeaderView::canChooseModel() const { return appModel() && !appModel()->sending().sendUnderWay(); }

const Conversation* ChatHeaderView::chat() const { return appModel() ? appModel()->selectedChat() : nullptr; }

QString ChatHeaderView::title() const { return chat() ? qmlvalue::text(chat()->title) : QStringLiteral("Orvik"); }

bool ChatHeaderView::hasChat() const { return chat() != nullptr; }

bool ChatHeaderView::hasMessages() const { return chat() && !chat()->messages.empty(); }

bool ChatHeaderView::isPrivate() const { return chat() && chat()->sensitivity == Sensitivity::sensitive; }

bool ChatHeaderView::isIncognito() const { return chat() && chat()->isIncognito.value_or(false); }

bool ChatHeaderView::showSidebarButton() const { return appModel() && !appModel()->preferences().showSidebar() && !appModel()->focusMode(); }

bool ChatHeaderView::showPanelButton() const {
  return appModel() && !appModel()->preferences().showContextPanel() && !appModel()->focusMode();
}

QVariantMap ChatHeaderView::whereItRuns() const {
  const auto where = appModel() ? Texts::whereItRuns(appModel()->models().providerKind(),
                                                     appModel()->models().remoteModels().contains(appModel()->models().currentModel()))
                                : Texts::whereItRuns(ProviderKind::ollama);
  return {{"runsHere", where.runsHere}, {"label", qmlvalue::text(where.label)}, {"symbol", qmlvalue::text(where.symbol)},
          {"help", qmlvalue::text(where.help)},     {"heading", qmlvalue::text(where.heading)}, {"text", qmlvalue::text(where.text)}};
}

QVariantList ChatHeaderView::providers() const {
  QVariantList out;
  for (const auto kind : allProviderKinds())
    out.append(QVariantMap{{"id", qmlvalue::text(rawValue(kind))}, {"name", qmlvalue::text(displayName(kind))}});
  return out;
}

QString ChatHeaderView::provider() const { return appModel() ? qmlvalue::text(rawValue(appModel()->models().providerKind())) : QString(); }

QString ChatHeaderView::modelField() const {
  if (!appModel()) return QStringLiteral("status");
  switch (Texts::modelField(appModel()->models().providerKind(), !appModel()->models().chatModels().empty())) {
    case Texts::ModelField::text: return QStringLiteral("text");
    case Texts::ModelField::menu: return QStringLiteral("menu");
    case Texts::ModelField::status: break;
  }
  return QStringLiteral("status");
}

QString ChatHeaderView::currentModel() const { return appModel() ? qmlvalue::text(appModel()->models().currentModel()) : QString(); }

QString ChatHeaderView::localStatus() const { return qmlvalue::text(Texts::localStatus(appModel() && appModel()->models().ollamaRunning())); }

QVariantList ChatHeaderView::localModels() const {
  QVariantList out;
  if (!appModel()) return out;
  const std::string current = appModel()->models().currentModel();
  for (const auto& name : appModel()->models().chatModels())
    out.append(QVariantMap{{"name", qmlvalue::text(name)},
                           {"title", qmlvalue::text(Texts::localModelTitle(appModel()->models().modelDisplayName(name),
                                                                           appModel()->models().remoteModels().contains(name)))},
                           {"bold", name == current}});
  return out;
}

QVariantMap ChatHeaderView::modelLabel() const {
  if (!appModel()) return {};
  const std::string current = appModel()->models().currentModel();
  const auto descriptor = appModel()->models().modelDescriptor(current);
  return {{"rated", descriptor.accuracyStars > 0},
          {"accuracy", qmlvalue::text(Texts::ratingWord(descriptor.accuracyStars) + " accuracy")},
          {"speed", qmlvalue::text(Texts::ratingWord(descriptor.speedStars) + " speed")},
          {"name", qmlvalue::text(appModel()->models().modelDisplayName(current))}};
}

QString ChatHeaderView::modelHelp() const {
  if (!appModel()) return {};
  const std::string current = appModel()->models().currentModel();
  return qmlvalue::text(Texts::modelMenuHelp(appModel()->models().modelDisplayName(current), appModel()->models().modelNote(current)));
}

bool ChatHeaderView::locked() const {
  const auto id = appModel() ? appModel()->selectedID() : std::nullopt;
  return id && appModel()->lockRecords().contains(*id);
}

QString ChatHeaderView::lockHelp() const { return qmlvalue::text(Texts::lockHelp(locked())); }

QVariantList ChatHeaderView::lockItems() const {
  QVariantList out;
  for (const auto& item : Texts::lockItems(locked(), isIncognito(), hasMessages())) {
    out.append(QVariantMap{{"action", actionName(item.action)},
                           {"text", qmlvalue::text(item.text)},
                           {"symbol", qmlvalue::text(item.symbol)},
                           {"enabled", item.enabled},
                           {"dividerBefore", item.dividerBefore}});
  }
  return out;
}

int ChatHeaderView::groupsInRow(double room, const QVariantList& widths, int menuless, double overflowWidth) {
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
  if (plain >= all - std::clamp(menuless, 0, all)) return plain;
  return std::min(plain, fitting(room - overflowWidth));
}

void ChatHeaderView::togglePrivate() {
  if (hasChat()) appModel()->setSensitivity(isPrivate() ? Sensitivity::normal : Sensitivity::sensitive);
}

void ChatHeaderView::toggleIncognito() {
  if (hasChat()) appModel()->setIncognito(!isIncognito());
}

void ChatHeaderView::showSidebar() {
  if (appModel()) appModel()->preferences().setShowSidebar(true);
}

void ChatHeaderView::showPanel() {
  if (appModel()) appModel()->preferences().setShowContextPanel(true);
}

void ChatHeaderView::chooseProvider(const QString& id) {
  if (const auto kind = providerKindFromRawValue(id.toStdString()); appModel() && kind) appModel()->models().setProvider(*kind);
}

void ChatHeaderView::typeModel(const QString& name) {
  if (appModel()) appModel()->models().typeModel(name.toStdString());
}

void ChatHeaderView::chooseModel(const QString& name) {
  if (appModel()) appModel()->models().setModel(name.toStdString());
}

void ChatHeaderView::retry() {
  if (appModel()) appModel()->models().refreshOllama();
}

void ChatHeaderView::runLockItem(const QString& action) {
  const auto id = appModel() ? appModel()->selectedID() : std::nullopt;
  if (!id) return;
  for (const QVariant& entry : lockItems()) {
    const QVariantMap item = entry.toMap();
    if (item["action"].toString() != action || !item["enabled"].toBool()) continue;
    if (action == "lockNow") appModel()->locks().lockNowAndMoveOn(*id);
    else if (action == "lock") appModel()->setLockSheet(LockSheetKind::lock(*id));
    else if (action == "removeLock") appModel()->setLockSheet(LockSheetKind::removeLock(*id));
    else if (action == "reveal") appModel()->setLockSheet(LockSheetKind::reveal());
    return;
  }
}

}  // namespace orvik
