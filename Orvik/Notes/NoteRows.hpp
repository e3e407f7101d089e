#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik {

// The rows of the notes list, in display order. A new list of rows is taken in with the row signals: rows
// that left are removed, rows that came are inserted, a row that changed place is moved and a row whose
// content changed is announced by dataChanged, so a keystroke touches only the edited note's row and the
// list never jumps. Main thread.
class NoteRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by NotesPageView")

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the note's id text
    TitleRole,
    PreviewRole,
    EditedRole,     // when it was last changed, as the locale writes it
    PinnedRole,
    PlainFileRole,  // kept as a plain file in the notes folder
    SelectedRole,
  };

  // What a row shows of its note. Made once per note and shared by every list that shows it, so a new
  // list of thousands of rows copies no text.
  struct Texts {
    std::string key;
    std::string title;
    std::string preview;
    std::string edited;

    bool operator==(const Texts&) const = default;
  };

  struct Row {
    std::shared_ptr<const Texts> texts;  // never null
    bool pinned = false;
    bool plainFile = false;
    bool selected = false;

    const std::string& key() const { return texts->key; }
    bool operator==(const Row& other) const {
      return pinned == other.pinned && plainFile == other.plainFile && selected == other.selected &&
             (texts == other.texts || *texts == *other.texts);
    }
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Shows `next` in place of the rows shown, as described above. Keys are unique.
  void show(std::vector<Row> next);

 private:
  std::vector<Row> rows_;
};

}  // namespace orvik
