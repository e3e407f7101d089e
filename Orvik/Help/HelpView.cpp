#include "HelpView.hpp"

#include <QVariantMap>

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
    for (auto changed : {&Preferences::globalShortcutChanged, &Preferences::globalShortcutActionChanged})
      model_.keep(connect(&preferences, changed, this, &HelpView::globalShortcutChanged));
  }
  emit modelChanged();
  emit globalShortcutChanged();
}

QVariantList HelpView::topics() {
  static const QVariantList made = [] {
    QVariantList out;
    for (const HelpGuide::Topic& topic : HelpGuide::topics()) {
      QStringList steps;
      for (std::string_view step : topic.steps) steps.append(qmlvalue::text(step));
      out.append(QVariantMap{{QStringLiteral("id"), qmlvalue::text(topic.id)},
                             {QStringLiteral("title"), qmlvalue::text(topic.title)},
                             {QStringLiteral("symbol"), qmlvalue::text(topic.symbol)},
                             {QStringLiteral("steps"), steps}});
    }
    return out;
  }();
  return made;
}

QVariantList HelpView::shortcutGroups() {
  static const QVariantList made = [] {
    QVariantList out;
    for (const ShortcutList::Group& group : ShortcutList::groups()) {
      QVariantList items;
      for (const ShortcutList::Item& item : group.items)
        items.append(QVariantMap{{QStringLiteral("keys"), qmlvalue::text(item.keys)},
                                 {QStringLiteral("what"), qmlvalue::text(item.what)}});
      out.append(QVariantMap{{QStringLiteral("title"), qmlvalue::text(group.title)}, {QStringLiteral("items"), items}});
    }
    return out;
  }();
  return made;
}

QString HelpView::globalKeys() const {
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
