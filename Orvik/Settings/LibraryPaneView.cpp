#include "LibraryPaneView.hpp"

#include <QPointer>

#include <array>

#include "AppModel/QmlValue.hpp"
#include "Settings/LibraryPaneTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The history limits offered, in order; 0 keeps every version.
constexpr std::array<int, 5> kLimits{0, 100, 50, 25, 10};

}  // namespace

LibraryPaneView::LibraryPaneView(QObject* parent) : PaneView(parent) {}

void LibraryPaneView::follow() {
  on(&Preferences::historyLimitChanged, this, &LibraryPaneView::historyChanged);
  on(&ModelSource::localModelsChanged, this, &LibraryPaneView::providerChanged);
  on(&SettingsState::errorMessageChanged, this, &LibraryPaneView::errorChanged);
  on(&SettingsState::librarySectionsChanged, this, &LibraryPaneView::showSections);
  on(&SettingsState::pageMatchingChanged, this, &LibraryPaneView::matchingChanged);
  on(&SettingsState::libraryModelChanged, this, &LibraryPaneView::providerChanged);
  on(&SettingsState::wikiDeletionChanged, this, &LibraryPaneView::deletionChanged);
  emit historyChanged();
  emit providerChanged();
  emit errorChanged();
  emit matchingChanged();
  emit deletionChanged();
  showSections();
}

void LibraryPaneView::showSections() {
  sections_.show(library() ? library()->workspaces() : std::vector<Workspace>{});
  emit sectionsChanged();
}

QStringList LibraryPaneView::historyLabels() const {
  QStringList out;
  for (int limit : kLimits) {
    std::string label = "All";
    for (const Word& w : LibraryPaneTexts::words())
      if (w.key == "all") label = std::string(w.text);
    out.append(limit == 0 ? qmlvalue::text(label) : QString::number(limit));
  }
  return out;
}

int LibraryPaneView::historyIndex() const {
  if (!state()) return -1;
  const auto limit = state()->preferences().historyLimit();
  for (std::size_t i = 0; i < kLimits.size(); ++i)
    if (kLimits[i] == limit) return static_cast<int>(i);
  return -1;
}

QString LibraryPaneView::pageMatchingName() const {
  return library() ? qmlvalue::text(library()->pageMatchingName()) : QString();
}

QString LibraryPaneView::pageMatchingNote() const {
  return library() ? qmlvalue::text(LibraryPaneTexts::pageMatchingNote(library()->pageMatchingName())) : QString();
}

QStringList LibraryPaneView::providers() const {
  QStringList out;
  for (ProviderKind kind : allProviderKinds()) out.append(qmlvalue::text(displayName(kind)));
  return out;
}

int LibraryPaneView::providerIndex() const {
  if (!library()) return 0;
  const auto kinds = allProviderKinds();
  return static_cast<int>(std::find(kinds.begin(), kinds.end(), library()->kbProviderKind()) - kinds.begin());
}

bool LibraryPaneView::isLocal() const { return !library() || library()->kbProviderKind() == ProviderKind::ollama; }

QStringList LibraryPaneView::localModelLabels() const {
  QStringList out;
  if (!state()) return out;
  for (const std::string& name : state()->models().ollamaModels())
    out.append(qmlvalue::text(state()->models().modelDisplayName(name)));
  return out;
}

QStringList LibraryPaneView::localModelNames() const {
  QStringList out;
  if (!state()) return out;
  for (const std::string& name : state()->models().ollamaModels()) out.append(qmlvalue::text(name));
  return out;
}

int LibraryPaneView::localModelIndex() const {
  if (!library()) return -1;
  const auto& names = state()->models().ollamaModels();
  const auto found = std::find(names.begin(), names.end(), library()->currentKBModel());
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

QString LibraryPaneView::currentModel() const {
  return library() ? qmlvalue::text(library()->currentKBModel()) : QString();
}

QString LibraryPaneView::providerNote() const {
  return library() ? qmlvalue::text(LibraryPaneTexts::providerNote(library()->kbProviderKind())) : QString();
}

QString LibraryPaneView::errorMessage() const {
  return state() && state()->errorMessage() ? qmlvalue::text(*state()->errorMessage()) : QString();
}

bool LibraryPaneView::deletionAsked() const { return library() && library()->pendingWikiDeletion().has_value(); }

QString LibraryPaneView::deletionTitle() const {
  if (!deletionAsked()) return {};
  return qmlvalue::text(LibraryPaneTexts::deletionTitle(library()->pendingWikiDeletion()->name));
}

QString LibraryPaneView::deletionMessage() const {
  if (!deletionAsked()) return {};
  const WikiDeletion& request = *library()->pendingWikiDeletion();
  return qmlvalue::text(LibraryPaneTexts::deletionMessage(request.folderPath, static_cast<std::size_t>(request.pageCount),
                                                          request.holdsObsidian));
}

void LibraryPaneView::rename(int row, const QString& name) {
  if (const Workspace* section = sections_.at(row); section && library())
    library()->renameWorkspace(section->id, name.toStdString());
}

void LibraryPaneView::describe(int row, const QString& description) {
  if (const Workspace* section = sections_.at(row); section && library())
    library()->setWorkspaceDescription(section->id, description.toStdString());
}

void LibraryPaneView::remove(int row) {
  if (const Workspace* section = sections_.at(row); section && library()) library()->removeWorkspace(section->id);
}

void LibraryPaneView::askDeletion(int row) {
  if (const Workspace* section = sections_.at(row); section && library()) checkDeletion(section->id);
}

QCoro::Task<> LibraryPaneView::checkDeletion(Uuid id) {
  QPointer<SettingsState> settings(state());
  QCoro::Task<std::optional<std::string>> checking = library()->prepareWikiDeletion(id);
  const std::optional<std::string> refusal = co_await checking;
  // The refusal is the app's error line, which this window shows even after the pane went away.
  if (settings && refusal) settings->reportError(*refusal);
}

void LibraryPaneView::confirmDeletion() {
  if (!deletionAsked()) return;
  library()->confirmWikiDeletion(*library()->pendingWikiDeletion());
}

void LibraryPaneView::cancelDeletion() {
  if (library()) library()->setPendingWikiDeletion({});
}

void LibraryPaneView::addSection() {
  if (state()) state()->openAddSection();
}

void LibraryPaneView::chooseHistoryLimit(int index) {
  if (state() && index >= 0 && index < static_cast<int>(kLimits.size()))
    state()->preferences().setHistoryLimit(kLimits[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::convertHistory() {
  if (library()) library()->compactAllHistory();
}

void LibraryPaneView::chooseProvider(int index) {
  const auto kinds = allProviderKinds();
  if (library() && index >= 0 && index < static_cast<int>(kinds.size()))
    library()->setKBProvider(kinds[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::chooseModel(const QString& name) {
  if (library()) library()->setKBModel(name.toStdString());
}

void LibraryPaneView::dismissError() {
  if (state()) state()->dismissError();
}

}  // namespace orvik
