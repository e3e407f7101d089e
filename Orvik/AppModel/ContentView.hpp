#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "AppModel/ModelLink.hpp"
#include "Controls/PortalFileChooser.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

class AppModel;

// A chooser the model asked for, as the window's file or folder chooser shows it: what it is for (its
// title), its confirming button's title and, for a folder, the folder it starts in. Not `up` while none is
// asked for.
struct PanelRequestValue {
  Q_GADGET
  QML_VALUE_TYPE(panelRequest)

  Q_PROPERTY(bool up MEMBER up)
  Q_PROPERTY(QString message MEMBER message)
  Q_PROPERTY(QString confirmTitle MEMBER confirmTitle)
  Q_PROPERTY(QUrl startFolder MEMBER startFolder)

 public:
  bool up = false;
  QString message;
  QString confirmTitle;
  QUrl startFolder;

  bool operator==(const PanelRequestValue&) const = default;
};

// The menu commands enabled now, by id.
struct CommandSetValue {
  Q_GADGET
  QML_VALUE_TYPE(commandSet)

 public:
  QStringList ids;

  // Whether command `id` is enabled.
  Q_INVOKABLE bool has(const QString& id) const { return ids.contains(id); }

  bool operator==(const CommandSetValue&) const = default;
};

// The widths the side columns are drawn at.
struct ColumnWidthsValue {
  Q_GADGET
  QML_VALUE_TYPE(columnWidths)

  Q_PROPERTY(double sidebar MEMBER sidebar)
  Q_PROPERTY(double panel MEMBER panel)

 public:
  double sidebar = 0;
  double panel = 0;

  bool operator==(const ColumnWidthsValue&) const = default;
};

// The main window's own state and the rules behind what it shows, for its QML: which page shows, the
// deletion confirmations' words, the window's dialogs, the menu commands and when they are enabled, the
// widths the side columns are drawn at, and the peek of a hidden column. It reads and changes the AppModel
// given as `model`. Main thread only.
class ContentView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The hidden column sliding in from an edge: "", "leading" (the sidebar) or "trailing" (the side panel).
  Q_PROPERTY(QString peek READ peek WRITE setPeek NOTIFY peekChanged)
  Q_PROPERTY(bool playingIntro READ playingIntro WRITE setPlayingIntro NOTIFY playingIntroChanged)
  // Whether the window has drawn its first frame: what that frame does not show is made after it.
  Q_PROPERTY(bool firstFrameDrawn READ firstFrameDrawn NOTIFY firstFrameDrawnChanged)
  // The page of the chosen place: a SidebarMode raw value, or "lockedChat" for a selected locked chat that
  // is not loaded.
  Q_PROPERTY(QString page READ page NOTIFY pageChanged)
  // Whether the docked columns give way. The full calendar takes the window's width and the notes page the
  // side panel's, which holds what belongs to a chat; either column comes back over such a page when the
  // user asks for it there (its menu command, its pin, a new to-do), until the page changes.
  Q_PROPERTY(bool sidebarHidden READ sidebarHidden NOTIFY columnsChanged)
  Q_PROPERTY(bool panelHidden READ panelHidden NOTIFY columnsChanged)
  // Whether the column is shown as its menu command reads it ("Hide Sidebar" while true).
  Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY columnsChanged)
  Q_PROPERTY(bool panelShown READ panelShown NOTIFY columnsChanged)
  // The menu commands enabled now.
  Q_PROPERTY(orvik::CommandSetValue enabledCommands READ enabledCommands NOTIFY enabledCommandsChanged)
  // The deletion confirmations' words.
  Q_PROPERTY(QString wikiDeletionTitle READ wikiDeletionTitle NOTIFY deletionsChanged)
  Q_PROPERTY(QString wikiDeletionMessage READ wikiDeletionMessage NOTIFY deletionsChanged)
  Q_PROPERTY(QString chatDeletionTitle READ chatDeletionTitle NOTIFY deletionsChanged)
  Q_PROPERTY(QString chatDeletionMessage READ chatDeletionMessage NOTIFY deletionsChanged)
  // The open panel the model asked for (no start folder), not up while none is asked for.
  Q_PROPERTY(orvik::PanelRequestValue filePanel READ filePanel NOTIFY filePanelChanged)
  // The folder chooser the model asked for, not up while none is.
  Q_PROPERTY(orvik::PanelRequestValue folderPanel READ folderPanel NOTIFY folderPanelChanged)
  // Whether the model asks for a chat's new title, and the title the rename dialog opens holding.
  Q_PROPERTY(bool renamePromptUp READ renamePromptUp NOTIFY renamePromptChanged)
  Q_PROPERTY(QString renameTitle READ renameTitle NOTIFY renamePromptChanged)

 public:
  explicit ContentView(QObject* parent = nullptr);

  QObject* model() const;
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  QString peek() const { return peek_; }
  void setPeek(const QString& edge);
  bool playingIntro() const noexcept { return playingIntro_; }
  void setPlayingIntro(bool playing);
  bool firstFrameDrawn() const noexcept { return firstFrameDrawn_; }
  void setFirstFrameDrawn();

  QString page() const;
  bool sidebarHidden() const;
  bool panelHidden() const;
  bool sidebarShown() const;
  bool panelShown() const;
  CommandSetValue enabledCommands() const;
  QString wikiDeletionTitle() const;
  QString wikiDeletionMessage() const;
  QString chatDeletionTitle() const;
  QString chatDeletionMessage() const;
  PanelRequestValue filePanel() const { return filePanel_; }
  PanelRequestValue folderPanel() const { return folderPanel_; }
  QString renameTitle() const { return renameTitle_; }
  bool renamePromptUp() const noexcept { return static_cast<bool>(renameAnswer_); }

  // Runs the menu command `id` (a key of enabledCommands) when it is enabled; does nothing otherwise.
  Q_INVOKABLE void run(const QString& id);
  // The same on `model`, for the views that act on the window's commands.
  static void run(AppModel& model, const QString& id);

  // The confirmations' buttons. Confirming the Library-section deletion checks the folder again before it
  // goes to the Trash (WindowHost::confirmWikiDeletion).
  Q_INVOKABLE void confirmWikiDeletion();
  Q_INVOKABLE void cancelWikiDeletion();
  Q_INVOKABLE void confirmChatDeletion();
  Q_INVOKABLE void cancelChatDeletion();

  // The width a resize handle's drag leaves for `column` ("sidebar" or "panel"): `startWidth` moved by the
  // pointer's `translation`, clamped to the column's range.
  Q_INVOKABLE double draggedWidth(const QString& column, double startWidth, double translation) const;
  // A resize drag starts and ends: the width changes at every step, and the settings file is written once,
  // when the drag ends (AppModel::holdSettingsWrites).
  Q_INVOKABLE void beginColumnDrag();
  Q_INVOKABLE void endColumnDrag();
  // The column's default width, restored by a double-click on its handle.
  Q_INVOKABLE double defaultWidth(const QString& column) const;
  // The widths the columns are drawn at in a window `windowWidth` wide; a negative width means hidden.
  Q_INVOKABLE orvik::ColumnWidthsValue fittedColumns(double windowWidth, double sidebarWidth, double panelWidth) const;
  // The height of the sidebar's compact calendar in `room` (the height between the sidebar's header and
  // what stands below the calendar), for a calendar `calendarHeight` high (WindowColumns).
  Q_INVOKABLE double sidebarCalendarHeight(double room, double calendarHeight) const;

  // A floating column's pin: ends focus mode and shows that column docked.
  // Whether Shift is held in the key press being handled.
  Q_INVOKABLE bool shiftHeld() const;
  Q_INVOKABLE void pinSidebar();
  Q_INVOKABLE void pinPanel();

  // The open panel's answer: the chosen files' URLs (local files only count), none when cancelled.
  Q_INVOKABLE void answerFilePanel(const QList<QUrl>& files);

  // The folder chooser's answer: the chosen folder's URL (a local folder only counts), an empty URL when
  // cancelled.
  Q_INVOKABLE void answerFolderPanel(const QUrl& folder);

  // The rename dialog's answers: Rename with the field's text, or Cancel (also Escape), which changes
  // nothing. Nothing while no rename is asked for.
  Q_INVOKABLE void confirmRename(const QString& title);
  Q_INVOKABLE void cancelRename();

  // The window's first showing: the network watch starts, and the guided tour may start a moment later.
  Q_INVOKABLE void windowShown();
  // The launch intro's one offer per run, once the window shows and the desktop's wish for reduced motion
  // is known: it plays (playingIntro) unless the user turned it off or the desktop asks for reduced motion.
  // Later offers do nothing.
  Q_INVOKABLE void offerIntro(bool reducedMotion);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void peekChanged();
  Q_SIGNAL void playingIntroChanged();
  Q_SIGNAL void firstFrameDrawnChanged();
  Q_SIGNAL void pageChanged();
  Q_SIGNAL void columnsChanged();
  Q_SIGNAL void enabledCommandsChanged();
  Q_SIGNAL void deletionsChanged();
  Q_SIGNAL void filePanelChanged();
  Q_SIGNAL void folderPanelChanged();
  Q_SIGNAL void renamePromptChanged();

 private:
  static bool commandEnabled(const AppModel& model, const QString& id);
  // The section deletion waiting for its confirmation; none without a model or its window host.
  const std::optional<WikiDeletion>& pendingWikiDeletion() const;
  void answerRename(std::optional<std::string> title);

  bool pageHidesSidebar() const;
  bool pageHidesPanel() const;
  // Brings a column back over the page that hides it (`shown`), or lets the page hide it again.
  void showOverPage(bool& overPage, bool shown);

  ModelLink model_;
  QString peek_;
  // The columns asked back over the page shown now.
  bool sidebarOverPage_ = false;
  bool panelOverPage_ = false;
  bool playingIntro_ = false;
  bool firstFrameDrawn_ = false;
  // The model's open-panel request while it is up, and where its answer goes.
  PanelRequestValue filePanel_;
  std::function<void(std::vector<std::filesystem::path>)> filePanelAnswer_;
  // The folder chooser's request while the app's own chooser shows it, and the chooser that answers.
  PanelRequestValue folderPanel_;
  std::unique_ptr<ChooserSession> folderChooser_;
  // The model's rename request while it is up: the chat's title, and where the answer goes.
  QString renameTitle_;
  std::function<void(std::optional<std::string>)> renameAnswer_;
};

}  // namespace orvik
