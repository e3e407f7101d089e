#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <utility>
#include <vector>

namespace orvik {

// The kinds of row in the sidebar's list. QML chooses each row's delegate by it (`SidebarRowKind.Chat`).
namespace SidebarRowKind {
Q_NAMESPACE
QML_ELEMENT

enum class Kind {
  Place,          // target: the place's raw value
  Chat,           // target: the conversation id
  LockedChat,     // target: the locked chat's id; detail: its date
  HiddenBanner,   // "Hidden chats are showing"
  NoChats,        // "No conversations yet."
  AddSection,     // title: "Add your first section" or "Add a section"
  SectionHeader,  // target: the section's fold key; title: its name
  FilesNotShown,  // title: "n files not shown"; detail: the explanation; help: the first ten paths
  Folder,         // target: the folder's fold key; title: its name as shown; count: its pages
  Page,           // target: the page id text; section: the section id text
  NoPages,        // "No pages yet."
};
Q_ENUM_NS(Kind)

}  // namespace SidebarRowKind

// One row of the sidebar's list: a place, or a row of the chat list or the Library tree that is unfolded
// under its place. A value; `key` is unique in the list and names the row across updates.
struct SidebarRow {
  using Kind = SidebarRowKind::Kind;

  Kind kind = Kind::Place;
  std::string key;
  std::string target;
  std::string section;
  std::string title;
  std::string icon;
  std::string hint;
  std::string detail;
  std::string help;
  int depth = 0;
  int count = 0;
  bool active = false;    // a place whose page shows; a selected chat or page
  bool expandable = false;
  bool open = false;      // an unfolded place, section or folder
  bool keyMarker = false;
  bool privateMarker = false;
  bool incognitoMarker = false;

  bool operator==(const SidebarRow&) const = default;

  static SidebarRow make(Kind kind, std::string key, std::string target = {}) {
    SidebarRow row;
    row.kind = kind;
    row.key = std::move(key);
    row.target = std::move(target);
    return row;
  }
};

// A list model whose rows are replaced by a newer list with the row signals: rows that keep their key at
// the start and at the end stay (and signal dataChanged when their content differs); the rows between are
// removed and the new ones inserted. So a fold, a new chat or a selection moves only the rows it touches,
// and a view keeps its position. Main thread.
class SidebarRowList : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<SidebarRow>& rows() const noexcept { return rows_; }

 protected:
  // Replaces the rows with `next`, signalling only the change.
  void replaceRows(std::vector<SidebarRow> next);

 private:
  std::vector<SidebarRow> rows_;
};

}  // namespace orvik
