#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// One "This computer" row: what it is and its value.
struct MachineRowValue {
  Q_GADGET
  QML_VALUE_TYPE(machineRow)

  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)

 public:
  QString label;
  QString value;

  bool operator==(const MachineRowValue&) const = default;
};

// A recommended model: its name, its size ("about 5.2 GB"), what it is for, how it fits this computer (a
// raw value and its sentence) and whether it may be downloaded.
struct RecommendationValue {
  Q_GADGET
  QML_VALUE_TYPE(recommendation)

  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString size MEMBER size)
  Q_PROPERTY(QString purpose MEMBER purpose)
  Q_PROPERTY(QString fit MEMBER fit)
  Q_PROPERTY(QString fitText MEMBER fitText)
  Q_PROPERTY(bool allowed MEMBER allowed)

 public:
  QString name;
  QString size;
  QString purpose;
  QString fit;
  QString fitText;
  bool allowed = false;

  bool operator==(const RecommendationValue&) const = default;
};

// What the local-models settings show: this computer's facts, each installed model's description, the
// recommended models with their fit and download control, and the checks of a typed model name. Downloads
// belong to the model; this only starts, follows and cancels them. Main thread only.
class ModelRows : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  // The "This computer" rows; "Model" only when the machine is known.
  Q_PROPERTY(QList<orvik::MachineRowValue> machineRows READ machineRows NOTIFY modelChanged)
  // The recommendations in the advisor's order.
  Q_PROPERTY(QList<orvik::RecommendationValue> recommendations READ recommendations NOTIFY modelChanged)

 public:
  explicit ModelRows(QObject* parent = nullptr);

  QList<MachineRowValue> machineRows() const;
  QList<RecommendationValue> recommendations() const;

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
