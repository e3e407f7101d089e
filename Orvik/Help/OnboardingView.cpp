/*
 * Keeps the setup checklist as a list model for QML. facts() combines what the host reports with
 * the cached microphone and recognition-model answers, SetupChecklist::rows() turns that into
 * rows, and update() compares them with the ones shown. Host signals, a new folder and the audio
 * watch all end in update(). The microphone answer comes late, since it waits for a frame.
 */
#include "OnboardingView.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include "AppModel/QmlValue.hpp"
#include "Voice/VoiceEngine.hpp"

namespace orvik {

using namespace sundrelane;

OnboardingView::OnboardingView(QObject* parent)
    : QAbstractListModel(parent),
      recognitionFolder_(qmlvalue::text(SetupChecklist::recognitionModelFolder)) {
  // Must precede the rows, because facts() reads this cached answer and does not look at the disk
  // itself.
  recognitionModel_ = SetupChecklist::recognitionModelInstalled(recognitionFolder_.toStdString());
  rows_ = SetupChecklist::rows(facts());
}

void OnboardingView::watchMicrophoneAfterAFrame() {
  if (askedMicrophone_) return;
  // Set when asking, not when answered, so that a second refresh() before the first frame adds no
  // further connections.
  askedMicrophone_ = true;
  // Asking loads the voice library and connects to the sound server: not before one of the app's windows has
  // drawn a frame (the next one, if they drew before), so that the checklist shown at launch never holds up
  // the first.
  bool windows = false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
      // The render thread may emit frameSwapped, so the queued connection brings the call back to
      // this object's thread. Single-shot limits it to one call per window.
      connect(quick, &QQuickWindow::frameSwapped, this, &OnboardingView::watchMicrophone,
              static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
      windows = true;
    }
  }
  if (!windows) QTimer::singleShot(0, this, &OnboardingView::watchMicrophone);
}

void OnboardingView::watchMicrophone() {
  // With several windows, each one's frame leads here; once a watch is held, the later calls have
  // nothing to do.
  if (inputs_) return;
  // Without the voice library no microphone can be used, and the row says there is none.
  VoiceEngine* engine = voiceEngine();
  if (engine == nullptr) {
    microphone_ = false;
    update();
    return;
  }
  inputs_ = engine->watchAudioInputs([this, engine] {
    microphone_ = engine->hasAudioInput();
    update();
  });
  // Read directly as well, without waiting for the callback, and after the watch is set up so that
  // a change in between is not missed.
  microphone_ = engine->hasAudioInput();
  update();
}

QObject* OnboardingView::model() const { return model_.get(); }

void OnboardingView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  // The model source is an object apart from the HelpState, so its signal needs a connection of
  // its own, which model_ is given to keep. A null model has no host to connect to.
  if (model_)
    model_.keep(connect(&model_->host().models(), &ModelSource::localModelsChanged, this, &OnboardingView::update));
  model_.on(&HelpState::sectionsChanged, this, &OnboardingView::update);
  // Needed for a null model too: facts() then leaves the host's fields at their defaults, and the
  // rows stop showing the old model's state.
  update();
  emit modelChanged();
}

void OnboardingView::setRecognitionModelFolder(const QString& folder) {
  if (folder == recognitionFolder_) return;
  recognitionFolder_ = folder;
  recognitionModel_ = SetupChecklist::recognitionModelInstalled(folder.toStdString());
  update();
  emit recognitionModelFolderChanged();
}

SetupChecklist::Facts OnboardingView::facts() const {
  SetupChecklist::Facts out;
  if (model_) {
    const HelpHost& host = model_->host();
    out.serverRunning = host.models().ollamaRunning();
    out.models = host.models().ollamaModels().size();
    out.sectionsOpen = host.hasOpenSection();
    out.sections = host.sectionCount();
  }
  out.microphone = microphone_;
  out.recognitionModel = recognitionModel_;
  return out;
}

// Replaces rows in place, relying on SetupChecklist::rows() to give the same number in the same
// order each time, since insertions and removals are never signalled. If only the third row
// differs, one dataChanged goes out, for index 2.
void OnboardingView::update() {
  auto next = SetupChecklist::rows(facts());
  for (std::size_t i = 0; i < next.size() && i < rows_.size(); ++i) {
    if (next[i] == rows_[i]) continue;
    rows_[i] = std::move(next[i]);
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

int OnboardingView::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant OnboardingView::data(const QModelIndex& index, int role) const {
  // Also turns away row numbers past the end, which makes the unchecked access to rows_ below
  // valid.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const SetupChecklist::Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole: return qmlvalue::text(row.id);
    case Qt::DisplayRole:
    case TitleRole: return qmlvalue::text(row.title);
    case StatusRole: return qmlvalue::text(row.status);
    case StateRole:
      // An empty `good` means not yet known, which is different from false: empty gives
      // "unchecked", true "good" and false "attention".
      return !row.good ? QStringLiteral("unchecked") : *row.good ? QStringLiteral("good") : QStringLiteral("attention");
    case WhyRole: return qmlvalue::text(row.why);
    case RequiredRole: return qmlvalue::text(row.required);
    case ActionLabelRole: return qmlvalue::text(row.actionLabel);
    default: return {};
  }
}

QHash<int, QByteArray> OnboardingView::roleNames() const {
  return {{IdRole, "rowId"},         {TitleRole, "title"},       {StatusRole, "status"},
          {StateRole, "rowState"},      {WhyRole, "why"},           {RequiredRole, "requirement"},
          {ActionLabelRole, "actionLabel"}};
}

void OnboardingView::refresh() {
  recognitionModel_ = SetupChecklist::recognitionModelInstalled(recognitionFolder_.toStdString());
  watchMicrophoneAfterAFrame();
  update();
  if (model_) model_->host().models().refreshOllama();
}

void OnboardingView::act(int row) {
  // The negative test has to come before the cast, which would turn -1 into a huge unsigned
  // number.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || !rows_[static_cast<std::size_t>(row)].action) return;
  switch (*rows_[static_cast<std::size_t>(row)].action) {
    case SetupChecklist::Action::getServer:
      emit linkRequested(qmlvalue::text(SetupChecklist::serverDownloadURL));
      break;
    case SetupChecklist::Action::openModels:
      if (model_) model_->host().openSettings(std::string(SetupChecklist::modelsPane));
      break;
    case SetupChecklist::Action::addSection:
      if (model_) model_->host().finishOnboarding(true);
      break;
  }
}

void OnboardingView::done() {
  if (model_) model_->host().finishOnboarding(false);
}

}  // namespace orvik
