#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// What the local-models settings show: this computer's facts, each installed model's description, the
// recommended models with their fit and download control, and the checks of a typed model name. Downloads
// belong to the model; this only starts, follows and cancels them. Main thread only.
class ModelRows : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  // The "This computer" rows: {label, value}; "Model" only when the machine is known.
  Q_PROPERTY(QVariantList machineRows READ machineRows NOTIFY modelChanged)
  // The recommendations in the advisor's order: {name, size ("about 5.2 GB"), purpose, fit (raw value),
  // fitText, allowed}.
  Q_PROPERTY(QVariantList recommendations READ recommendations NOTIFY modelChanged)

 public:
  explicit ModelRows(QObject* parent = nullptr);

  QVariantList machineRows() const;
  QVariantList recommendations() const;

  // The catalogue's description of installed model `name` with its listed size: {label, note, isTested,
  // accuracyStars, speedStars, suits, flags: [{label, explanation, communityModified}]}.
  Q_INVOKABLE QVariantMap describe(const QString& name) const;
  // How installed model `name` is listed: its name, marked when the local server forwards it elsewhere.
  Q_INVOKABLE QString installedTitle(const QString& name) const;
  // The user's own name for model `name`, or "".
  Q_INVOKABLE QString labelOf(const QString& name) const;
  Q_INVOKABLE void setLabel(const QString& name, const QString& label);
  // The download control of model `name`, the first that applies: {state: "progress", fraction (a number,
  // or null when unknown), status} while it downloads; {state: "installed"}; {state: "download", allowed}.
  Q_INVOKABLE QVariantMap control(const QString& name, bool allowed) const;
  // Whether `name` is a model name the Download button may send.
  Q_INVOKABLE static bool isValidName(const QString& name);
  Q_INVOKABLE void download(const QString& name);
  Q_INVOKABLE void cancel(const QString& name);
  // Asks the local model server again for its models.
  Q_INVOKABLE void refresh();
  // The five star symbols of a rating, left to right ("star.fill", "star.leadinghalf.filled", "star").
  Q_INVOKABLE static QStringList stars(double value);
  // The sentences of the pane that depend on what it shows (SettingsTexts): the server's status line,
  // what the installed models section says without any, a rating's accessible name, an installed model's
  // "Suits" line and the accessible name of the field holding the user's name for `model`.
  Q_INVOKABLE static QString serverStatus(bool running, int modelCount);
  Q_INVOKABLE static QString noInstalledModels(bool running);
  Q_INVOKABLE static QString starsName(double value);
  Q_INVOKABLE static QString suitsLine(const QString& suits);
  Q_INVOKABLE static QString labelFieldName(const QString& model);
};

}  // namespace orvik
