#pragma once

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "PaneView.hpp"
#include "SectionRows.hpp"

namespace orvik {

// The settings window's Library pane: the sections (rename, describe, remove, move to the Trash after a
// confirmation shown here), the history limit and conversion, the page matcher, the Library's provider
// and model, and the app's error line as this window's alert. What the Library holds (its sections, their
// job settings, the page matcher, the deletion asked) it reads through the settings state; every change
// goes through the Library's operations or the settings state's. Main thread only.
class LibraryPaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::SectionRows* sections READ sections CONSTANT)
  Q_PROPERTY(int sectionCount READ sectionCount NOTIFY sectionsChanged)
  // The history limits offered, in order; and the chosen one's index (-1 for another value).
  Q_PROPERTY(QStringList historyLabels READ historyLabels CONSTANT)
  Q_PROPERTY(int historyIndex READ historyIndex NOTIFY historyChanged)
  Q_PROPERTY(QString pageMatchingName READ pageMatchingName NOTIFY matchingChanged)
  Q_PROPERTY(QString pageMatchingNote READ pageMatchingNote NOTIFY matchingChanged)
  // ["Local (Ollama)", "Anthropic", "OpenAI", "OpenRouter"], the chosen one's index, whether it is local.
  Q_PROPERTY(QStringList providers READ providers CONSTANT)
  Q_PROPERTY(int providerIndex READ providerIndex NOTIFY providerChanged)
  Q_PROPERTY(bool isLocal READ isLocal NOTIFY providerChanged)
  // The installed local models as shown and by name, the chosen one's index (-1 for none), the model of
  // the current provider, and the explanation under the choice.
  Q_PROPERTY(QStringList localModelLabels READ localModelLabels NOTIFY providerChanged)
  Q_PROPERTY(QStringList localModelNames READ localModelNames NOTIFY providerChanged)
  Q_PROPERTY(int localModelIndex READ localModelIndex NOTIFY providerChanged)
  Q_PROPERTY(QString currentModel READ currentModel NOTIFY providerChanged)
  Q_PROPERTY(QString providerNote READ providerNote NOTIFY providerChanged)
  // The app's error line, empty when none.
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
  // A section's folder waits to go to the Trash: the confirmation's title and message.
  Q_PROPERTY(bool deletionAsked READ deletionAsked NOTIFY deletionChanged)
  Q_PROPERTY(QString deletionTitle READ deletionTitle NOTIFY deletionChanged)
  Q_PROPERTY(QString deletionMessage READ deletionMessage NOTIFY deletionChanged)

 public:
  explicit LibraryPaneView(QObject* parent = nullptr);

  SectionRows* sections() { return &sections_; }
  int sectionCount() const { return sections_.rowCount(); }
  QStringList historyLabels() const;
  int historyIndex() const;
  QString pageMatchingName() const;
  QString pageMatchingNote() const;
  QStringList providers() const;
  int providerIndex() const;
  bool isLocal() const;
  QStringList localModelLabels() const;
  QStringList localModelNames() const;
  int localModelIndex() const;
  QString currentModel() const;
  QString providerNote() const;
  QString errorMessage() const;
  bool deletionAsked() const;
  QString deletionTitle() const;
  QString deletionMessage() const;

  // Section `row`'s name or description, as typed.
  Q_INVOKABLE void rename(int row, const QString& name);
  Q_INVOKABLE void describe(int row, const QString& description);
  // "Remove": off the list at once, its folder stays.
  Q_INVOKABLE void remove(int row);
  // "Delete…": checks the folder; a refusal becomes the error line, otherwise the confirmation is asked.
  Q_INVOKABLE void askDeletion(int row);
  Q_INVOKABLE void confirmDeletion();
  Q_INVOKABLE void cancelDeletion();
  // "Add a section…": the add-section sheet of the main window.
  Q_INVOKABLE void addSection();
  Q_INVOKABLE void chooseHistoryLimit(int index);
  Q_INVOKABLE void convertHistory();
  Q_INVOKABLE void chooseProvider(int index);
  Q_INVOKABLE void chooseModel(const QString& name);
  Q_INVOKABLE void dismissError();

  Q_SIGNAL void sectionsChanged();
  Q_SIGNAL void historyChanged();
  Q_SIGNAL void matchingChanged();
  Q_SIGNAL void providerChanged();
  Q_SIGNAL void errorChanged();
  Q_SIGNAL void deletionChanged();

 protected:
  void follow() override;

 private:
  void showSections();
  QCoro::Task<> checkDeletion(sundrelane::Uuid id);

  // The followed settings state's Library, or nullptr without a state.
  SettingsLibrary* library() const { return state() ? &state()->library() : nullptr; }

  SectionRows sections_;
};

}  // namespace orvik
