#pragma once

#include <QHash>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// A cloud provider whose key the settings hold: its raw value, its title and the page where its keys are
// made.
struct KeyProviderValue {
  Q_GADGET
  QML_VALUE_TYPE(keyProvider)

  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString keyPage MEMBER keyPage)

 public:
  QString kind;
  QString title;
  QString keyPage;

  bool operator==(const KeyProviderValue&) const = default;
};

// What the keychain holds for each cloud provider asked so far.
struct KeyStatesValue {
  Q_GADGET
  QML_VALUE_TYPE(keyStates)

 public:
  // "saved", "missing" or "unavailable" for the provider `kind` (a raw value); "" until it is asked.
  Q_INVOKABLE QString of(const QString& kind) const { return held.value(kind); }

  QHash<QString, QString> held;

  bool operator==(const KeyStatesValue&) const = default;
};

// The API-key rows of the assistant settings: what the keychain holds for each cloud provider, and saving
// and removing a key. A key passes through here on its way to the keychain and is never kept, shown or
// logged. Keychain work runs on the thread pool. Main thread only.
class KeyRows : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  // By provider: "saved", "missing" or "unavailable" (the keychain cannot be asked).
  Q_PROPERTY(orvik::KeyStatesValue states READ states NOTIFY statesChanged)
  // The cloud providers in order.
  Q_PROPERTY(QList<orvik::KeyProviderValue> providers READ providers CONSTANT)

 public:
  explicit KeyRows(QObject* parent = nullptr);

  KeyStatesValue states() const { return states_; }
  static QList<KeyProviderValue> providers();

  // Asks the keychain again what it holds for the provider `kind` (a raw value; any other text is
  // ignored); states follows when it answers.
  Q_INVOKABLE void check(const QString& kind);
  // Stores `key` (trimmed of white space and line breaks) as the provider's key through the model, which
  // reports a refusal on its error line, then asks the keychain again.
  Q_INVOKABLE void save(const QString& kind, const QString& key);
  // Deletes the provider's key through the model, which reports a refusal on its error line, then asks
  // the keychain again, so the row shows a key the keychain kept.
  Q_INVOKABLE void remove(const QString& kind);
  // Whether `key` holds anything besides spaces and tabs at its ends: Save's enabled rule.
  Q_INVOKABLE static bool canSave(const QString& key);
  // The key field's placeholder, by whether a key is saved, and its accessible name for the provider
  // titled `title` (SettingsTexts).
  Q_INVOKABLE static QString placeholder(bool saved);
  Q_INVOKABLE static QString fieldName(const QString& title);

  Q_SIGNAL void statesChanged();

 private:
  void follow() override;

  KeyStatesValue states_;
};

}  // namespace orvik
