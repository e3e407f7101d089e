#include "Settings/ShortcutRecorder.hpp"

#include <QGuiApplication>
#include <QKeyEvent>

#include "Navigation/ShortcutKeyTable.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

namespace T = sundrelane::ShortcutKeyTable;

std::uint32_t keySymOf(const QKeyEvent& event) {
  if (event.nativeVirtualKey() != 0) return event.nativeVirtualKey();
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint32_t>(key - Qt::Key_A + 'a');
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return static_cast<std::uint32_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return static_cast<std::uint32_t>(0xffbe + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    default: return 0;
  }
}

std::uint32_t carbonModifiersOf(Qt::KeyboardModifiers modifiers) {
  std::uint32_t mask = 0;
  if (modifiers & Qt::ControlModifier) mask |= T::commandMask;
  if (modifiers & Qt::ShiftModifier) mask |= T::shiftMask;
  if (modifiers & Qt::AltModifier) mask |= T::optionMask;
  if (modifiers & Qt::MetaModifier) mask |= T::controlMask;
  return mask;
}

ShortcutRecorder::ShortcutRecorder(QObject* parent) : QObject(parent) {}

// No key monitor outlives the recorder.
ShortcutRecorder::~ShortcutRecorder() { stop(); }

SettingsState* ShortcutRecorder::model() const { return model_.get(); }

void ShortcutRecorder::setModel(SettingsState* state) {
  if (!model_.follow(state)) return;
  if (state)
    for (auto changed : {&Preferences::globalShortcutChanged, &Preferences::voiceShortcutChanged})
      model_.keep(connect(&state->preferences(), changed, this, &ShortcutRecorder::shortcutChanged));
  model_.on(&SettingsState::shortcutRefusalsChanged, this, &ShortcutRecorder::shortcutChanged);
  emit modelChanged();
  emit shortcutChanged();
}

void ShortcutRecorder::setWhich(const QString& which) {
  if (which_ == which) return;
  which_ = which;
  emit modelChanged();
  emit shortcutChanged();
}

const std::optional<sundrelane::ShortcutKey>* ShortcutRecorder::current() const {
  if (!model_) return nullptr;
  return which_ == u"voice" ? &model_->preferences().voiceShortcut() : &model_->preferences().globalShortcut();
}

QString ShortcutRecorder::display() const {
  const auto* key = current();
  return key && *key ? QString::fromStdString((*key)->display) : QString();
}

QString ShortcutRecorder::registrationRefusal() const {
  if (!model_) return {};
  const auto refusal = which_ == u"voice" ? model_->voiceShortcutRefusal() : model_->globalShortcutRefusal();
  return refusal ? QString::fromStdString(*refusal) : QString();
}

void ShortcutRecorder::start() {
  setRefusal({});
  if (recording_) return;
  recording_ = true;
  qApp->installEventFilter(this);
  emit recordingChanged();
}

void ShortcutRecorder::stop() {
  if (!recording_) return;
  recording_ = false;
  if (qApp != nullptr) qApp->removeEventFilter(this);
  emit recordingChanged();
}

void ShortcutRecorder::clear() {
  if (!model_) return;
  if (which_ == u"voice") model_->preferences().setVoiceShortcut(std::nullopt);
  else model_->preferences().setGlobalShortcut(std::nullopt);
}

void ShortcutRecorder::setRefusal(const QString& refusal) {
  if (refusal_ == refusal) return;
  refusal_ = refusal;
  emit refusalChanged();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Claimed, so no window shortcut or menu command takes the key.
      event->accept();
      return true;
    case QEvent::KeyPress: {
      // One press reaches the filter once per object it travels through; the window's copy decides.
      if (!watched->isWindowType()) return true;
      pressed(static_cast<const QKeyEvent&>(*event));
      return true;
    }
    case QEvent::KeyRelease: return true;
    default: return false;
  }
}

void ShortcutRecorder::pressed(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) {
    stop();
    return;
  }
  // A modifier pressed on its way to a combination is no refused key: the combination follows.
  switch (event.key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return;
    default: break;
  }
  const auto key = T::recordedShortcut(keySymOf(event), carbonModifiersOf(event.modifiers()));
  if (!key) {
    setRefusal(QString::fromUtf8(refusalSentence));
    return;
  }
  stop();
  if (!model_) return;
  if (which_ == u"voice") model_->preferences().setVoiceShortcut(*key);
  else model_->preferences().setGlobalShortcut(*key);
}

QString ShortcutRecorder::buttonText(bool recording, const QString& display) {
  return QString::fromStdString(sundrelane::SettingsTexts::recorderButton(recording, display.toStdString()));
}

}  // namespace orvik
