/*
 * Stands between the main window's QML and the app model: it works out what the window shows and
 * passes the user's commands and answers back. setModel() does the wiring: it ties model,
 * preference and host signals to this view's own and hands the model the callbacks that raise
 * dialogs. The getters hold no cached results but compute from the model on each read, so a value
 * stays current only if every signal it depends on is wired there. A dialog request stores its
 * answer callback here until the QML replies, and each stored callback is called once.
 */
#include "AppModel/ContentView.hpp"

#include <QFile>
#include <QGuiApplication>

#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

#include "AppModel/AppModel.hpp"
#include "AppModel/WindowHost.hpp"
#include "Help/HelpSheets.hpp"
#include "Settings/LibraryPaneTexts.hpp"
#include "Navigation/WindowColumns.hpp"
#include "Platform/RawValues.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// A menu command: the place whose hiding disables it (none: only its own rule), and what it does.
struct Command {
  // The key the QML and run() use. findCommand() stops at the first match, so an id must stand in
  // the table once.
  const char* id;
  std::optional<SidebarTab> place;
  // A plain function pointer, so the lambdas in the table can capture nothing and reach everything
  // through the model they are given.
  void (*action)(AppModel&);
};

// The row order is also the order of the ids in enabledCommands(). A row with a place is disabled
// while that place is among the hidden tabs; a row with {} stays enabled, apart from "save", whose
// rule is in commandEnabled().
const Command kCommands[] = {
    {"newConversation", {}, [](AppModel& m) { m.chats().newConversation(false); }},
    {"newIncognitoConversation", {}, [](AppModel& m) { m.chats().newConversation(true); }},
    {"showHiddenChats", {}, [](AppModel& m) { m.setLockSheet(LockSheetKind::reveal()); }},
    {"save", {},
     [](AppModel& m) {
       if (WindowHost* host = m.windowHost()) host->save();
     }},
    {"addTodo", {},
     [](AppModel& m) {
       m.setContextTab(ContextTab::todo);
       m.preferences().setShowContextPanel(true);
       // Emitted last, so a directly connected listener finds the to-do tab chosen and the panel's
       // setting already on.
       emit m.todoFieldAsked();
     }},
    {"settings", {}, [](AppModel& m) { m.openSettings(); }},
    {"commandPalette", {}, [](AppModel& m) { m.open(SidebarTab::search); }},
    {"focusMode", {}, [](AppModel& m) { m.setFocusMode(!m.focusMode()); }},
    {"sidePanel", {}, [](AppModel& m) { m.preferences().setShowContextPanel(!m.preferences().showContextPanel()); }},
    {"sidebar", {}, [](AppModel& m) { m.preferences().setShowSidebar(!m.preferences().showSidebar()); }},
    {"search", {},
     [](AppModel& m) {
       if (WindowHost* host = m.windowHost()) host->showPalette(!host->paletteShown());
     }},
    {"browser", SidebarTab::browser, [](AppModel& m) { m.open(SidebarTab::browser); }},
    {"friends", SidebarTab::friends, [](AppModel& m) { m.open(SidebarTab::friends); }},
    {"orvikAI", SidebarTab::orvikAI, [](AppModel& m) { m.open(SidebarTab::orvikAI); }},
    {"library", SidebarTab::library, [](AppModel& m) { m.open(SidebarTab::library); }},
    {"rss", SidebarTab::rss, [](AppModel& m) { m.open(SidebarTab::rss); }},
    // The full calendar, and back to the page shown before it.
    {"calendar", {}, [](AppModel& m) { emit m.fullCalendarAsked(); }},
    {"notes", SidebarTab::notes, [](AppModel& m) { m.open(SidebarTab::notes); }},
    {"mail", SidebarTab::mail, [](AppModel& m) { m.open(SidebarTab::mail); }},
    {"help", {}, [](AppModel& m) { m.sheets().open(HelpSheets::help); }},
    {"tour", {},
     [](AppModel& m) {
       if (WindowHost* host = m.windowHost()) host->startTour();
     }},
    {"shortcuts", {}, [](AppModel& m) { m.sheets().open(HelpSheets::shortcuts); }},
    {"checklist", {}, [](AppModel& m) { m.sheets().open(HelpSheets::onboarding); }},
};

// Gives null for an unknown id. The pointer leads into the constant table, so it stays valid for
// the whole run.
const Command* findCommand(const QString& id) {
  for (const Command& command : kCommands)
    if (id == QLatin1String(command.id)) return &command;
  return nullptr;
}

std::string curlyQuoted(const std::string& text) { return "“" + text + "”"; }

}  // namespace

ContentView::ContentView(QObject* parent) : QObject(parent) {}

QObject* ContentView::model() const { return model_.get(); }

void ContentView::setModel(QObject* object) {
  // When the link reports false, nothing is wired a second time and no signal goes out.
  if (!model_.follow(object)) return;
  if (AppModel* m = model_.get()) {
    // Made anew for each model, since it works on that model's portal. The folder callback below
    // looks it up through the view when a request comes.
    folderChooser_ = std::make_unique<ChooserSession>(m->filePortal);
    // The window this view belongs to shows the calendar's review sheets and event sheet.
    emit m->calendarSheetsShown();
    // These are the inputs of page(): the mode, the selection, the locked headers and whether the
    // chat is in memory. A further condition in page() needs its signal here as well.
    model_.on({&AppModel::sidebarModeChanged, &AppModel::selectedIDChanged, &AppModel::lockedHeadersChanged,
               &AppModel::conversationsChanged},
              this, &ContentView::pageChanged);
    // Changing either column's setting ends a peek, whichever edge it came from.
    model_.on({&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged}, this, [this] { setPeek({}); });
    model_.on({&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged, &AppModel::focusModeChanged}, this,
              &ContentView::columnsChanged);
    // A new page hides the columns its way again.
    model_.on({&AppModel::sidebarModeChanged}, this, [this] {
      // The flags are dropped before the signal, so the QML reads the columns as the new page
      // wants them.
      sidebarOverPage_ = false;
      panelOverPage_ = false;
      emit columnsChanged();
    });
    // A new to-do is written in the side panel, which comes back for it.
    model_.on({&AppModel::todoFocusTokenChanged}, this, [this] { showOverPage(panelOverPage_, true); });
    model_.on({&Preferences::hiddenTabsChanged, &AppModel::sidebarModeChanged, &AppModel::selectedIDChanged,
               &AppModel::conversationsChanged},
              this, &ContentView::enabledCommandsChanged);
    model_.on({&ReplyStream::stateChanged}, this, &ContentView::enabledCommandsChanged);
    model_.on({&AppModel::pendingChatDeletionChanged}, this, &ContentView::deletionsChanged);
    // The host is connected only if the model already has one at this moment, so it has to be
    // linked to the model before the model is set here.
    if (WindowHost* host = m->windowHost()) {
      model_.keep(connect(host, &WindowHost::saveRuleChanged, this, &ContentView::enabledCommandsChanged));
      model_.keep(connect(host, &WindowHost::wikiDeletionChanged, this, &ContentView::deletionsChanged));
    }
    // The host is looked up at each import rather than captured, so the one in place at that time
    // gets the attachment.
    model_.on(&AppModel::orvikImportAttachment, this, [m](const Attachment& attachment) {
      if (WindowHost* host = m->windowHost()) host->importAttachment(attachment);
    });
    // The model keeps these callbacks and may call them after this view is gone. The guarded
    // pointer is null by then, and the request is answered as cancelled so that its caller is not
    // left waiting.
    QPointer<ContentView> self(this);
    m->installDialogs(
        [self](FilePanelRequest request, std::function<void(std::vector<std::filesystem::path>)> answer) {
      if (!self) return answer({});
      // The panel is modal: a second request while one is up cancels the first.
      if (auto earlier = std::exchange(self->filePanelAnswer_, std::move(answer))) earlier({});
      self->filePanel_ = {true, qmlvalue::text(request.message), qmlvalue::text(request.confirmTitle), {}};
      emit self->filePanelChanged();
        },
        [self](std::string title, std::function<void(std::optional<std::string>)> answer) {
      if (!self) return answer(std::nullopt);
      // The dialog is modal: a second request while one is up cancels the first.
      if (auto earlier = std::exchange(self->renameAnswer_, std::move(answer))) earlier(std::nullopt);
      // renamePromptUp() reads the stored callback, so both it and the title are in place before
      // the signal.
      self->renameTitle_ = qmlvalue::text(title);
      emit self->renamePromptChanged();
        },
        [self](FolderPanelRequest request, std::function<void(std::optional<std::filesystem::path>)> answer) {
      if (!self) return answer(std::nullopt);
      // The desktop's chooser where it has one; else the app's own, from the request kept here.
      self->folderChooser_->askFolder(request, std::move(answer), [self, request] {
        // Checked again because this fallback may run later than the request that passed the check
        // above.
        if (!self) return;
        self->folderPanel_ = {true, qmlvalue::text(request.message), qmlvalue::text(request.confirmTitle),
                              QUrl::fromLocalFile(QFile::decodeName(request.startFolder.c_str()))};
        emit self->folderPanelChanged();
      });
        });
  }
  // Sent for a null model too, so the QML falls back to the values without one: page "chats", both
  // columns hidden, no commands.
  emit modelChanged();
  emit pageChanged();
  emit columnsChanged();
  emit enabledCommandsChanged();
  emit deletionsChanged();
}

void ContentView::setPeek(const QString& edge) {
  if (edge == peek_) return;
  peek_ = edge;
  emit peekChanged();
}

void ContentView::setPlayingIntro(bool playing) {
  if (playing == playingIntro_) return;
  playingIntro_ = playing;
  emit playingIntroChanged();
  // The host hears of both the start and the end of the intro, after the QML has been told.
  if (WindowHost* host = model_ ? model_->windowHost() : nullptr) host->introPlaying(playing);
}

// Goes one way: once set, it is not reset, and later calls emit nothing.
void ContentView::setFirstFrameDrawn() {
  if (firstFrameDrawn_) return;
  firstFrameDrawn_ = true;
  emit firstFrameDrawnChanged();
}

QString ContentView::page() const {
  if (!model_) return QStringLiteral("chats");
  const AppModel& m = *model_;
  // For example, in chats mode with a selected id among the locked headers, the page is
  // "lockedChat" until chatInMemory(id) turns true, and then the mode's raw value again.
  if (m.sidebarMode() == SidebarMode::chats && m.selectedID() && m.locks().lockedHeaders().contains(*m.selectedID())) {
    const Uuid id = *m.selectedID();
    if (!m.chats().chatInMemory(id)) return QStringLiteral("lockedChat");
  }
  return qmlvalue::text(rawValue(m.sidebarMode()));
}

bool ContentView::pageHidesSidebar() const { return page() == QLatin1String("calendar"); }

// The calendar takes both columns; notes, rss, mail and friends take only the panel. The names are
// compared with what page() returns, so they must match the raw values of SidebarMode exactly.
bool ContentView::pageHidesPanel() const {
  const QString shown = page();
  return shown == QLatin1String("calendar") || shown == QLatin1String("notes") || shown == QLatin1String("rss") ||
         shown == QLatin1String("mail") || shown == QLatin1String("friends");
}

bool ContentView::sidebarHidden() const {
  // With the setting on and focus mode off, the calendar still hides the sidebar while
  // sidebarOverPage_ is false, and shows it once that is true. The flag alone cannot show a column
  // whose setting is off.
  return !model_ || !model_->preferences().showSidebar() || model_->focusMode() || (pageHidesSidebar() && !sidebarOverPage_);
}

bool ContentView::panelHidden() const {
  return !model_ || !model_->preferences().showContextPanel() || model_->focusMode() ||
         (pageHidesPanel() && !panelOverPage_);
}

// In focus mode both columns give way whatever their commands say, which then read the setting.
bool ContentView::sidebarShown() const {
  // In focus mode with the setting on, this and sidebarHidden() are both true: the column is out
  // of sight, yet its command still reads as shown.
  return model_ && (model_->focusMode() ? model_->preferences().showSidebar() : !sidebarHidden());
}

bool ContentView::panelShown() const {
  return model_ && (model_->focusMode() ? model_->preferences().showContextPanel() : !panelHidden());
}

// `overPage` is one of the two member flags, passed by reference, so the change outlives the call.
void ContentView::showOverPage(bool& overPage, bool shown) {
  if (overPage == shown) return;
  overPage = shown;
  emit columnsChanged();
}

// The one rule behind both enabledCommands() and run(), so what the menu offers and what runs
// agree. An unknown id counts as disabled.
bool ContentView::commandEnabled(const AppModel& model, const QString& id) {
  const Command* command = findCommand(id);
  if (command == nullptr) return false;
  if (id == QLatin1String("save")) return model.windowHost() && model.windowHost()->canSave();
  return !command->place || !model.preferences().hiddenTabs().contains(*command->place);
}

CommandSetValue ContentView::enabledCommands() const {
  CommandSetValue out;
  if (!model_) return out;
  for (const Command& command : kCommands)
    if (commandEnabled(*model_, QLatin1String(command.id))) out.ids.append(QLatin1String(command.id));
  return out;
}

void ContentView::run(const QString& id) {
  if (!model_) return;
  // Over a page that hides the column, its command shows or hides it there and keeps the setting.
  const bool sidebar = id == QLatin1String("sidebar") && pageHidesSidebar();
  const bool panel = id == QLatin1String("sidePanel") && pageHidesPanel();
  // In focus mode the command falls through to its table action and flips the setting instead,
  // which is what sidebarShown() and panelShown() read then.
  if ((sidebar || panel) && !model_->focusMode()) {
    if (sidebar) {
      // Traced on the calendar with the setting off: the first run turns the setting on and the
      // flag true, so the sidebar appears. The second finds it visible, leaves the setting on and
      // only clears the flag, so the page hides it again.
      if (sidebarHidden()) model_->preferences().setShowSidebar(true);
      showOverPage(sidebarOverPage_, !sidebarOverPage_);
    } else {
      if (panelHidden()) model_->preferences().setShowContextPanel(true);
      showOverPage(panelOverPage_, !panelOverPage_);
    }
    return;
  }
  run(*model_, id);
}

void ContentView::run(AppModel& model, const QString& id) {
  // The lookup needs no null check of its own, because commandEnabled() is false for an id missing
  // from the table.
  if (commandEnabled(model, id)) findCommand(id)->action(model);
}

const std::optional<WikiDeletion>& ContentView::pendingWikiDeletion() const {
  // The method returns a reference, so the empty case needs an object that outlives the call.
  static const std::optional<WikiDeletion> none;
  WindowHost* host = model_ ? model_->windowHost() : nullptr;
  return host ? host->pendingWikiDeletion() : none;
}

QString ContentView::wikiDeletionTitle() const {
  const auto& request = pendingWikiDeletion();
  // The QML may read the title with nothing pending, so a missing request is worded with an empty
  // name.
  return qmlvalue::text(LibraryPaneTexts::deletionTitle(request ? request->name : ""));
}

QString ContentView::wikiDeletionMessage() const {
  if (!pendingWikiDeletion()) return {};
  const WikiDeletion& request = *pendingWikiDeletion();
  return qmlvalue::text(LibraryPaneTexts::deletionMessage(request.folderPath, request.pageCount, request.holdsObsidian));
}

QString ContentView::chatDeletionTitle() const {
  // The two arms meet in a temporary optional, which the const reference keeps alive to the end of
  // the method.
  const auto& request = model_ ? model_->chats().pendingChatDeletion() : std::nullopt;
  // A locked chat carries no title, so the usual wording would show empty quotes.
  if (request && request->isLocked) return QStringLiteral("Delete this locked chat?");
  return qmlvalue::text("Delete " + curlyQuoted(request ? request->title : "") + "?");
}

QString ContentView::chatDeletionMessage() const {
  const auto& request = model_ ? model_->chats().pendingChatDeletion() : std::nullopt;
  if (request && request->isLocked)
    return QStringLiteral("This removes the chat from this computer and can’t be undone. The password and the "
                          "recovery code can’t bring it back.");
  return QStringLiteral("This removes the chat from this computer and can’t be undone. Anything you already saved "
                        "from it to your Library stays in the Library.");
}

void ContentView::confirmWikiDeletion() {
  if (WindowHost* host = model_ ? model_->windowHost() : nullptr) host->confirmWikiDeletion();
}

void ContentView::cancelWikiDeletion() {
  if (WindowHost* host = model_ ? model_->windowHost() : nullptr) host->cancelWikiDeletion();
}

void ContentView::confirmChatDeletion() {
  if (!model_) return;
  // Taken as a copy, because the next line clears the pending request. Clearing first also means
  // the confirmation is already withdrawn when the deletion begins.
  const auto request = model_->chats().pendingChatDeletion();
  model_->chats().setPendingChatDeletion({});
  if (request) model_->chats().deleteConversation(request->id);
}

void ContentView::cancelChatDeletion() {
  if (model_) model_->chats().setPendingChatDeletion({});
}

namespace {
WindowColumns::Range rangeOf(const QString& column) {
  // Any name other than "panel" is taken as the sidebar.
  return column == QLatin1String("panel") ? WindowColumns::panel : WindowColumns::sidebar;
}
}  // namespace

double ContentView::draggedWidth(const QString& column, double startWidth, double translation) const {
  const bool isPanel = column == QLatin1String("panel");
  return WindowColumns::dragged(startWidth, translation, !isPanel, rangeOf(column));
}

void ContentView::beginColumnDrag() {
  // The hold lasts until endColumnDrag() releases it, so a drag that is broken off must end there
  // as well.
  if (model_) model_->holdSettingsWrites();
}

void ContentView::endColumnDrag() {
  if (model_) model_->releaseSettingsWrites();
}

double ContentView::defaultWidth(const QString& column) const { return rangeOf(column).defaultWidth; }

ColumnWidthsValue ContentView::fittedColumns(double windowWidth, double sidebarWidth, double panelWidth) const {
  // Turns the QML's negative width into "no column": 240 and -1 become a sidebar of 240 and no
  // panel. Zero still counts as a width.
  const auto shown = [](double width) { return width < 0 ? std::nullopt : std::optional<double>(width); };
  const WindowColumns::Drawn drawn = WindowColumns::fitted(windowWidth, shown(sidebarWidth), shown(panelWidth));
  return {drawn.sidebar, drawn.panel};
}

double ContentView::sidebarCalendarHeight(double room, double calendarHeight) const {
  return WindowColumns::sidebarCalendarHeight(room, calendarHeight);
}

// Qt reports the modifiers as of the last event it delivered, which fits a key press still being
// handled.
bool ContentView::shiftHeld() const { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

void ContentView::pinSidebar() {
  if (!model_) return;
  // Together the three steps clear each condition in sidebarHidden(): focus mode, the setting and
  // the page's own hiding. The flag lasts until the sidebar mode next changes.
  model_->setFocusMode(false);
  model_->preferences().setShowSidebar(true);
  showOverPage(sidebarOverPage_, true);
}

void ContentView::pinPanel() {
  if (!model_) return;
  model_->setFocusMode(false);
  model_->preferences().setShowContextPanel(true);
  showOverPage(panelOverPage_, true);
}

void ContentView::answerFilePanel(const QList<QUrl>& files) {
  // The callback is taken out and the panel lowered before the answer is given, so the callback
  // can ask for another panel without having it wiped. A second reply finds no callback and does
  // nothing.
  auto answer = std::exchange(filePanelAnswer_, nullptr);
  filePanel_ = {};
  emit filePanelChanged();
  if (!answer) return;
  std::vector<std::filesystem::path> chosen;
  // URLs that are not local files are skipped; if none remain, the caller gets the same empty list
  // as for a cancelled panel.
  for (const QUrl& url : files)
    if (url.isLocalFile()) chosen.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
  answer(std::move(chosen));
}

void ContentView::answerFolderPanel(const QUrl& folder) {
  folderPanel_ = {};
  emit folderPanelChanged();
  if (!folderChooser_) return;
  // An empty URL is not a local file either, so cancelling takes this path too.
  if (!folder.isLocalFile()) return folderChooser_->answerOwn(std::nullopt);
  folderChooser_->answerOwn(std::filesystem::path(QFile::encodeName(folder.toLocalFile()).toStdString()));
}

void ContentView::confirmRename(const QString& title) { answerRename(title.toStdString()); }

void ContentView::cancelRename() { answerRename(std::nullopt); }

void ContentView::answerRename(std::optional<std::string> title) {
  // Emptying the member is what lowers the prompt, so it happens before the signal, and the answer
  // comes last. With no rename asked for, nothing is emitted.
  auto answer = std::exchange(renameAnswer_, nullptr);
  if (!answer) return;
  renameTitle_.clear();
  emit renamePromptChanged();
  answer(std::move(title));
}

void ContentView::windowShown() {
  if (!model_) return;
  // From the first showing on, the VPN light and the kill switch follow the machine's VPN.
  model_->startNetworkWatch();
  if (WindowHost* host = model_->windowHost()) host->windowShown();
}

void ContentView::offerIntro(bool reducedMotion) {
  if (!model_ || !model_->introPending()) return;
  // Offered once per run: a later showing of the window plays nothing.
  model_->setIntroPending(false);
  // The offer is used up even when the intro is not to play. In that case, with none playing,
  // setPlayingIntro(false) returns early and the host is not told.
  setPlayingIntro(model_->preferences().showIntro() && !reducedMotion);
}

}  // namespace orvik
