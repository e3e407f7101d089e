#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <string>

#include "Base/SectionChoices.hpp"
#include "Base/StateLink.hpp"
#include "NoteRows.hpp"
#include "NotesState.hpp"
#include "Palette/PaletteRanking.hpp"

namespace orvik {

// What the notes page shows and does: the list of notes under the search (rows), the selected note's
// editor line, and the notes operations of the notes state. The titles, previews and search texts of the notes
// are kept per note and worked out again only for a note whose text changed. Main thread only.
class NotesPageView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::NotesState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::NoteRows* rows READ rows CONSTANT)
  // The search as typed; the list follows it at once.
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY listChanged)
  // The line under an empty list: "" while notes are listed, else the words' key of its sentence
  // ("noNotesYet" or "noMatch").
  Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY listChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  // The selected note (all empty or false without one).
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY noteChanged)
  Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY noteChanged)
  Q_PROPERTY(QString title READ title NOTIFY noteChanged)
  Q_PROPERTY(QString body READ body NOTIFY noteChanged)
  Q_PROPERTY(QString edited READ edited NOTIFY noteChanged)
  Q_PROPERTY(bool pinned READ pinned NOTIFY noteChanged)
  Q_PROPERTY(bool plainFile READ plainFile NOTIFY noteChanged)
  Q_PROPERTY(bool recording READ recording NOTIFY noteChanged)
  // Dictation is offered only where a recogniser is.
  Q_PROPERTY(bool canDictate READ canDictate NOTIFY modelChanged)
  // The Library sections the note can be saved into, in order.
  Q_PROPERTY(orvik::SectionChoices* sections READ sections CONSTANT)

 public:
  explicit NotesPageView(QObject* parent = nullptr);

  NotesState* model() const { return model_.get(); }
  void setModel(NotesState* model);
  NoteRows* rows() { return &rows_; }
  QString filter() const { return filter_; }
  void setFilter(const QString& filter);
  QString emptyLine() const;
  QString message() const;
  bool hasSelection() const;
  QString selectedKey() const;
  QString title() const;
  QString body() const;
  QString edited() const;
  bool pinned() const;
  bool plainFile() const;
  bool recording() const;
  bool canDictate() const;
  SectionChoices* sections() { return &sections_; }

  // The page came into view: selects the first note of the order when none is selected.
  Q_INVOKABLE void pageShown();
  Q_INVOKABLE void select(const QString& key);
  Q_INVOKABLE void newNote();
  // The editor's text changed: it becomes the selected note's body.
  Q_INVOKABLE void edit(const QString& text);
  Q_INVOKABLE void togglePin(const QString& key);
  Q_INVOKABLE void remove(const QString& key);
  // 0 encrypted, 1 plain file.
  Q_INVOKABLE void setStorage(int storage);
  Q_INVOKABLE void saveToLibrary(const QString& sectionID);
  Q_INVOKABLE void toggleRecording();
  Q_INVOKABLE void findTodos();
  Q_INVOKABLE void findDates();
  Q_INVOKABLE void copy();

 signals:
  void modelChanged();
  void listChanged();
  void messageChanged();
  void noteChanged();

 private:
  // What is kept per note between refreshes.
  struct Derived {
    std::shared_ptr<const NoteRows::Texts> texts;  // the key is the note's id as text
    std::optional<sundrelane::SearchText> titleSearch;  // made on the first search
    std::optional<sundrelane::SearchText> bodySearch;
  };
  // A change of the notes: drops the kept texts it made stale, then refreshes.
  void notesChanged();
  void refresh();
  Derived& derived(const sundrelane::Note& note);
  // Makes the searchable texts of every note that has none yet, spread over the worker threads: the first
  // search of a session would otherwise fold every note's text in one keystroke.
  void prepareSearch(const std::vector<const sundrelane::Note*>& notes);
  // Prepares the next few notes' searchable texts while the page is idle, then comes back for more, so that
  // even the first search finds them made; each step is short enough not to hold up a keystroke.
  void prepareAhead();
  // Whether the note of `kept` stays listed under the search: every word found in its title or its text.
  static bool matches(const Derived& kept, const sundrelane::PaletteRanking::Query& query);

  StateLink<NotesState> model_;
  NoteRows rows_;
  SectionChoices sections_;
  void showSections();
  QString filter_;
  std::unordered_map<sundrelane::Uuid, Derived> derived_;
  bool shownEmpty_ = true;
  QTimer ahead_;
  std::size_t aheadFrom_ = 0;  // the notes before this index were prepared ahead
};

}  // namespace orvik
