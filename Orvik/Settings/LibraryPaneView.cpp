#include "LibraryPaneView.hpp"

#include <QPointer>
#include <QVariantMap>

#include <array>

#include "AppModel/AppModel.hpp"
#include "Settings/LibraryPaneTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The history limits offered, in order; 0 keeps every version.
constexpr std::array<int, 5> kLimits{0, 100, 50, 25, 10};

}  // namespace

LibraryPaneView::LibraryPaneView(QObject* parent) : ModelView(parent) {}

void LibraryPaneView::follow() {
  link().on({&AppModel::librarySectionsChanged}, this, &LibraryPaneView::showSections);
  showSections();
  group({&Preferences::historyLimitChanged}, &LibraryPaneView::historyChanged);
  group({&AppModel::pageMatchingNameChanged}, &LibraryPaneView::matchingChanged);
  group({&AppModel::kbProviderKindChanged, &AppModel::kbModelNamesChanged, &ModelSource::localModelsChanged},
        &LibraryPaneView::providerChanged);
  group({&AppModel::errorMessageChanged}, &LibraryPaneView::errorChanged);
  group({&AppModel::pendingWikiDeletionChanged}, &LibraryPaneView::deletionChanged);
}

void LibraryPaneView::showSections() {
  sections_.show(appModel() ? appModel()->workspaces() : std::vector<Workspace>{});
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
  if (!appModel()) return -1;
  const auto limit = appModel()->preferences().historyLimit();
  for (std::size_t i = 0; i < kLimits.size(); ++i)
    if (kLimits[i] == limit) return static_cast<int>(i);
  return -1;
}

QString LibraryPaneView::pageMatchingName() const {
  return appModel() ? qmlvalue::text(appModel()->pageMatchingName()) : QString();
}

QString LibraryPaneView::pageMatchingNote() const {
  return appModel() ? qmlvalue::text(LibraryPaneTexts::pageMatchingNote(appModel()->pageMatchingName())) : QString();
}

QStringList LibraryPaneView::providers() const {
  QStringList out;
  for (ProviderKind kind : allProviderKinds()) out.append(qmlvalue::text(displayName(kind)));
  return out;
}

int LibraryPaneView::providerIndex() const {
  if (!appModel()) return 0;
  const auto kinds = allProviderKinds();
  return static_cast<int>(std::find(kinds.begin(), kinds.end(), appModel()->kbProviderKind()) - kinds.begin());
}

bool LibraryPaneView::isLocal() const { return !appModel() || appModel()->kbProviderKind() == ProviderKind::ollama; }

QVariantList LibraryPaneView::localModels() const {
  QVariantList out;
  if (!appModel()) return out;
  for (const std::string& name : appModel()->models().ollamaModels())
    out.append(QVariantMap{{"label", qmlvalue::text(appModel()->models().modelDisplayName(name))}, {"name", qmlvalue::text(name)}});
  return out;
}

int LibraryPaneView::localModelIndex() const {
  if (!appModel()) return -1;
  const auto& names = appModel()->models().ollamaModels();
  const auto found = std::find(names.begin(), names.end(), appModel()->currentKBModel());
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

QString LibraryPaneView::currentModel() const {
  return appModel() ? qmlvalue::text(appModel()->currentKBModel()) : QString();
}

QString LibraryPaneView::providerNote() const {
  return appModel() ? qmlvalue::text(LibraryPaneTexts::providerNote(appModel()->kbProviderKind())) : QString();
}

QString LibraryPaneView::errorMessage() const {
  return appModel() && appModel()->errorMessage() ? qmlvalue::text(*appModel()->errorMessage()) : QString();
}

bool LibraryPaneView::deletionAsked() const { return appModel() && appModel()->pendingWikiDeletion().has_value(); }

QString LibraryPaneView::deletionTitle() const {
  if (!deletionAsked()) return {};
  return qmlvalue::text(LibraryPaneTexts::deletionTitle(appModel()->pendingWikiDeletion()->name));
}

QString LibraryPaneView::deletionMessage() const {
  if (!deletionAsked()) return {};
  const WikiDeletion& request = *appModel()->pendingWikiDeletion();
  return qmlvalue::text(LibraryPaneTexts::deletionMessage(request.folderPath, static_cast<std::size_t>(request.pageCount),
                                                          request.holdsObsidian));
}

void LibraryPaneView::rename(int row, const QString& name) {
  if (const Workspace* section = sections_.at(row); section && appModel())
    appModel()->renameWorkspace(section->id, name.toStdString());
}

void LibraryPaneView::describe(int row, const QString& description) {
  if (const Workspace* section = sections_.at(row); section && appModel())
    appModel()->setWorkspaceDescription(section->id, description.toStdString());
}

void LibraryPaneView::remove(int row) {
  if (const Workspace* section = sections_.at(row); section && appModel()) appModel()->removeWorkspace(section->id);
}

void LibraryPaneView::askDeletion(int row) {
  if (const Workspace* section = sections_.at(row); section && appModel()) checkDeletion(section->id);
}

QCoro::Task<> LibraryPaneView::checkDeletion(Uuid id) {
  QPointer<AppModel> model(appModel());
  QCoro::Task<std::optional<std::string>> checking = model->prepareWikiDeletion(id);
  const std::optional<std::string> refusal = co_await checking;
  // The refusal is the model's error line, which this window shows even after the pane went away.
  if (model && refusal) model->setErrorMessage(*refusal);
}

void LibraryPaneView::confirmDeletion() {
  if (!deletionAsked()) return;
  appModel()->confirmWikiDeletion(*appModel()->pendingWikiDeletion());
}

void LibraryPaneView::cancelDeletion() {
  if (appModel()) appModel()->setPendingWikiDeletion({});
}

void LibraryPaneView::addSection() {
  if (appModel()) appModel()->openAddSection();
}

void LibraryPaneView::chooseHistoryLimit(int index) {
  if (appModel() && index >= 0 && index < static_cast<int>(kLimits.size()))
    appModel()->preferences().setHistoryLimit(kLimits[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::convertHistory() {
  if (appModel()) appModel()->compactAllHistory();
}

void LibraryPaneView::chooseProvider(int index) {
  const auto kinds = allProviderKinds();
  if (appModel() && index >= 0 && index < static_cast<int>(kinds.size()))
    appModel()->setKBProvider(kinds[static_cast<std::size_t>(index)]);
}

void LibraryPaneView::chooseModel(const QString& name) {
  if (appModel()) appModel()->setKBModel(name.toStdString());
}

void LibraryPaneView::dismissError() {
  if (appModel()) appModel()->setErrorMessage(std::nullopt);
}

}  // namespace orvik
