#include "LibraryPaneView.hpp"

#include <QPointer>
#include <QVariantMap>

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
  emit historyChanged();
  emit providerChanged();
  emit errorChanged();
}

void LibraryPaneView::setLibrary(QObject* library) {
  if (!library_.follow(library)) return;
  library_.on(&LibraryState::sectionsChanged, this, &LibraryPaneView::showSections);
  library_.on(&LibraryState::pageMatchingChanged, this, &LibraryPaneView::matchingChanged);
  library_.on(&LibraryState::kbModelChanged, this, &LibraryPaneView::providerChanged);
  library_.on(&LibraryState::pendingWikiDeletionChanged, this, &LibraryPaneView::deletionChanged);
  emit matchingChanged();
  emit providerChanged();
  emit deletionChanged();
  showSections();
  emit libraryChanged();
}

void LibraryPaneView::showSections() {
  sections_.show(library_ ? library_->workspaces() : std::vector<Workspace>{});
  emit sectionsChanged();
}

QVariantList LibraryPaneView::historyChoices() const {
  QVariantList out;
  for (int limit : kLimits) {
    std::string label = "All";
    for (const Word& w : LibraryPaneTexts::words())
      if (w.key == "all") label = std::string(w.text);
    out.append(QVariantMap{{"label", limit == 0 ? qmlvalue::text(label) : QString::number(limit)}, {"value", limit}});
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
  return library_ ? qmlvalue::text(library_->pageMatchingName()) : QString();
}

QString LibraryPaneView::pageMatchingNote() const {
  return library_ ? qmlvalue::text(LibraryPaneTexts::pageMatchingNote(library_->pageMatchingName())) : QString();
}

QStringList LibraryPaneView::providers() const {
  QStringList out;
  for (ProviderKind kind : allProviderKinds()) out.append(qmlvalue::text(displayName(kind)));
  return out;
}

int LibraryPaneView::providerIndex() const {
  if (!library_) return 0;
  const auto kinds = allProviderKinds();
  return static_cast<int>(std::find(kinds.begin(), kinds.end(), library_->kbProviderKind()) - kinds.begin());
}

bool LibraryPaneView::isLocal() const { return !library_ || library_->kbProviderKind() == ProviderKind::ollama; }

QVariantList LibraryPaneView::localModels() const {
  QVariantList out;
  if (!state()) return out;
  for (const std::string& name : state()->models().ollamaModels())
    out.append(QVariantMap{{"label", qmlvalue::text(state()->models().modelDisplayName(name))}, {"name", qmlvalue::text(name)}});
  return out;
}

int LibraryPaneView::localModelIndex() const {
  if (!state() || !library_) return -1;
  const auto& names = state()->models().ollamaModels();
  const auto found = std::find(names.begin(), names.end(), library_->currentKBModel());
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

QString LibraryPaneView::currentModel() const {
  return library_ ? qmlvalue::text(library_->currentKBModel()) : QString();
}

QString LibraryPaneView::providerNote() const {
  return library_ ? qmlvalue::text(LibraryPaneTexts::providerNote(library_->kbProviderKind())) : QString();
}

QString LibraryPaneView::errorMessage() const {
  return state() && state()->errorMessage() ? qmlvalue::text(*state()->errorMessage()) : QString();
}

bool LibraryPaneView::deletionAsked() const { return library_ && library_->pendingWikiDeletion().has_value(); }

QString LibraryPaneView::deletionTitle() const {
  if (!deletionAsked()) return {};
  return qmlvalue::text(LibraryPaneTexts::deletionTitle(library_->pendingWikiDeletion()->name));
}

QString LibraryPaneView::deletionMessage() const {
  if (!deletionAsked()) return {};
  const WikiDeletion& request = *library_->pendingWikiDeletion();
  return qmlvalue::text(LibraryPaneTexts::deletionMessage(request.folderPath, static_cast<std::size_t>(request.pageCount),
                                                          request.holdsObsidian));
}

void LibraryPaneView::rename(int row, const QString& name) {
  if (const Workspace* section = sections_.at(row); section && library_)
    library_->renameWorkspace(section->id, name.toStdString());
}

void LibraryPaneView::describe(int row, const QString& description) {
  if (const Workspace* section = sections_.at(row); section && library_)
    library_->setWorkspaceDescription(section->id, description.toStdString());
}

void LibraryPaneView::remove(int row) {
  if (const Workspace* section = sections_.at(row); section && library_) library_->removeWorkspace(section->id);
}

void LibraryPaneView::askDeletion(int row) {
  if (const Workspace* section = sections_.at(row); section && state() && library_) checkDeletion(section->id);
}

QCoro::Task<> LibraryPaneView::checkDeletion(Uuid id) {
  QPointer<SettingsState> settings(state());
  QCoro::Task<std::optional<std::string>> checking = library_->prepareWikiDeletion(id);
  const std::optional<std::string> refusal = co_await checking;
  // The refusal is the app's error line, which this window shows even after the pane went away.
  if (settings && refusal) settings->reportError(*refusal);
}

void LibraryPaneView::confirmDeletion() {
  if (!deletionAsked()) return;
  library_->confirmWikiDeletion(*library_->pendingWikiDeletion());
}

void LibraryPaneView::cancelDeletion() {
  if (library_) library_->setPendingWikiDeletion({});
}

void LibraryPaneView::addSection() {
  if (state()) state()->openAddSection();
}

void LibraryPaneView::chooseHistoryLimit(int index) {
  if (state() && index >= 0 && index < static_cast<int>(kLimits.size()))
    state()->preferences().setHistoryLimit(kLimits[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::convertHistory() {
  if (library_) library_->compactAllHistory();
}

void LibraryPaneView::chooseProvider(int index) {
  const auto kinds = allProviderKinds();
  if (library_ && index >= 0 && index < static_cast<int>(kinds.size()))
    library_->setKBProvider(kinds[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::chooseModel(const QString& name) {
  if (library_) library_->setKBModel(name.toStdString());
}

void LibraryPaneView::dismissError() {
  if (state()) state()->dismissError();
}

}  // namespace orvik
