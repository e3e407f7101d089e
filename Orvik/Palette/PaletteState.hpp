#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/PageID.hpp"
#include "Library/PageSummary.hpp"
#include "Library/Workspace.hpp"
#include "Notes/Note.hpp"
#include "Palette/PaletteIndex.hpp"
#include "Palette/PaletteSearch.hpp"
#include "Palette/PaletteTexts.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the palette searches, read from the features that hold it. The App supplies each; one left empty
// reads as nothing.
struct PaletteSources {
  // The chats the palette may show (neither locked nor hidden), each with all its messages' text.
  std::function<std::vector<sundrelane::PaletteSearch::ConversationEntry>()> chats;
  // The ids of those chats, without their text.
  std::function<std::vector<sundrelane::Uuid>()> chatIDs;
  // The Library's sections in order, their scanned pages, and the pages each lists.
  std::function<const std::vector<sundrelane::Workspace>&()> sections;
  std::function<std::vector<sundrelane::PaletteSearch::SectionPages>()> scannedPages;
  std::function<const std::map<sundrelane::Uuid, std::vector<sundrelane::PageSummary>>&()> listedPages;
  // Every note.
  std::function<const std::vector<sundrelane::Note>&()> notes;
  // The fixed actions as they stand now.
  std::function<std::vector<sundrelane::PaletteTexts::Action>()> actions;
};

// The command palette: whether it shows, its search index (built on the thread pool), and the rows a query
// gives, each with what running it asks for. What a row does elsewhere leaves through the signals, which the
// App connects. Main thread only.
class PaletteState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Whether the palette shows over the window.
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

 public:
  explicit PaletteState(PaletteSources sources, QObject* parent = nullptr);
  ~PaletteState() override;

  ORVIK_STATE_SINGLETON(PaletteState, "orvikPaletteState")

  // The search index with, per candidate, what its row opens: the chat, the note, or the section and page.
  // Replaced whole by rebuildIndex.
  struct IndexData {
    struct Target {
      sundrelane::Uuid id;                     // the chat, the note or the section
      std::optional<sundrelane::PageID> page;  // the page, for a page
    };
    sundrelane::PaletteIndex index;
    std::vector<Target> targets;  // in the order of index.candidates()
  };
  // One row: an action, or a chat, page or note found in the index.
  struct Item {
    sundrelane::PaletteCandidate::Kind kind = sundrelane::PaletteCandidate::Kind::action;
    std::string id;
    std::string section;
    std::string title;
    std::optional<std::string> subtitle;
    std::string icon;
    std::optional<std::string> shortcut;
    sundrelane::Uuid target{};               // the chat or note; the section of a page
    std::optional<sundrelane::PageID> page;  // the page, for a page
  };

  bool shown() const noexcept { return shown_; }
  void setShown(bool shown);
  Q_SIGNAL void shownChanged();

  // The index; null until first built.
  std::shared_ptr<const IndexData> index() const { return index_; }
  // When the index was last replaced; nothing before the first build.
  std::optional<sundrelane::Date> indexBuiltAt() const { return indexBuiltAt_; }
  Q_SIGNAL void indexChanged();
  // Builds the index on the thread pool from copies of the searchable chats, the scanned Library pages and
  // the notes, then replaces it, unless a build started later has already replaced it.
  QCoro::Task<> rebuildIndex();

  // Something the rows are made from changed (a chat, a lock, the Library's lists, the notes, the
  // conditional actions): the rows are worked out again.
  void sourcesChanged();
  Q_SIGNAL void rowsMayHaveChanged();

  // The rows for `query`, in display order: the actions and the index ranked (or browsed, for an empty
  // query), without the chats, pages and notes that are gone or no longer searchable.
  std::vector<Item> items(std::string_view query);
  // What the footer counts: the searchable chats and the listed pages.
  std::size_t searchableChats() const;
  std::size_t listedPages() const;
  // Asks for what the row stands for: the action, or the chat, page or note (nothing when it is gone).
  void run(const Item& item);

  // What a row asks for, for the App to carry out.
  Q_SIGNAL void actionAsked(const std::string& id);
  Q_SIGNAL void chatAsked(const sundrelane::Uuid& id);
  Q_SIGNAL void pageAsked(const sundrelane::Uuid& section, const sundrelane::PageID& page);
  Q_SIGNAL void noteAsked(const sundrelane::Uuid& id);
  // "Check the index": the index-health sheet is to open.
  Q_SIGNAL void indexHealthAsked();

 private:
  // Which index candidates still stand for a searchable chat, a listed page or a note; worked out again
  // after any of those changed.
  const std::vector<bool>& live();

  PaletteSources sources_;
  bool shown_ = false;
  std::shared_ptr<const IndexData> index_;
  // The pages' words, kept from one build of the index to the next; shared with the builds, which may
  // outlive this.
  std::shared_ptr<sundrelane::PaletteSearch::PageWords> pageWords_ =
      std::make_shared<sundrelane::PaletteSearch::PageWords>();
  std::optional<sundrelane::Date> indexBuiltAt_;
  std::uint64_t buildsStarted_ = 0;
  std::uint64_t buildShown_ = 0;
  std::vector<bool> live_;
  bool liveStale_ = true;
};

}  // namespace orvik
