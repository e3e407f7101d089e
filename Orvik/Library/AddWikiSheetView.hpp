#pragma once

#include <QObject>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"

namespace orvik {

// A starter template a new section can begin with: its id and its name as offered.
struct StarterTemplateValue {
  Q_GADGET
  QML_VALUE_TYPE(starterTemplate)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)

 public:
  QString id;
  QString name;

  bool operator==(const StarterTemplateValue&) const = default;
};

// The add-section sheet's rules for its QML: the starting structures offered, the line under the chosen
// one, when "Choose Folder…" may be pressed, and the add itself, which asks for the folder. Refusals are
// the Library's error sentences; the sheet stays open with everything as typed. Main thread only.
class AddWikiSheetView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The starter templates, in the order offered.
  Q_PROPERTY(QList<orvik::StarterTemplateValue> templates READ templates CONSTANT)
  // An add is running: the folder chooser is up or the folder is being checked and opened.
  Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
  // The sentence of the last refused add, empty when none.
  Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

 public:
  explicit AddWikiSheetView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QList<StarterTemplateValue> templates() const;
  bool adding() const noexcept { return adding_; }
  QString refusal() const { return refusal_; }
  // A fresh showing of the sheet: no refusal.
  Q_INVOKABLE void reset();

  // The line under the starting structure `templateID` (its summary and folders); empty for no template.
  Q_INVOKABLE QString templateNote(const QString& templateID) const;
  // Whether "Choose Folder…" may be pressed for `name`: not blank after trimming spaces and tabs, and no
  // add running.
  Q_INVOKABLE bool canChoose(const QString& name) const;
  // "Choose Folder…": clears the error line and adds the section (LibraryState::addWorkspace) with the texts
  // as typed; `added` follows a success. Nothing while an add runs.
  Q_INVOKABLE void choose(const QString& name, const QString& templateID, const QString& description);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void addingChanged();
  Q_SIGNAL void refusalChanged();
  Q_SIGNAL void added();

 private:
  void setAdding(bool adding);
  void setRefusal(QString refusal);

  StateLink<LibraryState> model_;
  bool adding_ = false;
  QString refusal_;
};

}  // namespace orvik
