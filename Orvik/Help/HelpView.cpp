/*
 * Gives the help sheets their topics, their shortcut groups and the user's global shortcut. The
 * first two are fixed, so they are converted for QML once and then shared, while the global
 * shortcut is read from the preferences at each call and announced by globalShortcutChanged.
 * Without a model its texts are empty and openSettings does nothing.
 */
#include "HelpView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Onboarding/HelpGuide.hpp"
#include "Onboarding/ShortcutList.hpp"

namespace orvik {

using namespace sundrelane;

HelpView::HelpView(QObject* parent) : QObject(parent) {}

QObject* HelpView::model() const { return model_.get(); }

void HelpView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  if (model_) {
    Preferences& preferences = model_->host().preferences();
    // The keys and their meaning are two preferences, but both end in the one signal that makes
    // QML read them again.
    for (auto changed : {&Preferences::globalShortcutChanged, &Preferences::globalShortcutActionChanged})
      model_.keep(connect(&preferences, changed, this, &HelpView::globalShortcutChanged));
  }
  emit modelChanged();
  // Another model may bring other preferences, and a null one empties both texts.
  emit globalShortcutChanged();
}

QList<HelpTopicValue> HelpView::topics() {
  // Built on the first call only; later calls return a cheap, implicitly shared copy of the list.
  static const QList<HelpTopicValue> made = [] {
    QList<HelpTopicValue> out;
    for (const HelpGuide::Topic& topic : HelpGuide::topics()) {
      HelpTopicValue value{qmlvalue::text(topic.id), qmlvalue::text(topic.title), qmlvalue::text(topic.symbol), {}};
      for (std::string_view step : topic.steps) value.steps.append(qmlvalue::text(step));
      out.append(value);
    }
    return out;
  }();
  return made;
}

QList<ShortcutGroupValue> HelpView::shortcutGroups() {
  static const QList<ShortcutGroupValue> made = [] {
    QList<ShortcutGroupValue> out;
    for (const ShortcutList::Group& group : ShortcutList::groups()) {
      out.append({qmlvalue::text(group.title), shortcutValues(group.items)});
    }
    return out;
  }();
  return made;
}

QString HelpView::globalKeys() const {
  // The shortcut is optional, so it is checked before its display text is read.
  if (!model_ || !model_->host().preferences().globalShortcut()) return {};
  return qmlvalue::text(model_->host().preferences().globalShortcut()->display);
}

QString HelpView::globalMeaning() const {
  if (!model_) return {};
  return qmlvalue::text(ShortcutList::globalShortcutMeaning(model_->host().preferences().globalShortcutAction()));
}

void HelpView::openSettings() {
  if (model_) model_->host().openSettings({});
}

}  // namespace orvik
