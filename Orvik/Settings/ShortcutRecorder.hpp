#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Base/StateLink.hpp"
#include "Navigation/ShortcutKey.hpp"
#include "SettingsState.hpp"

class QKeyEvent;

namespace orvik {

// The control that records one of the two global shortcuts by pressing it. While recording it sees every
// key press that reaches the application's windows first and swallows it, so a refused key types nothing
// and triggers no command: Escape (with any modifiers) stops recording and keeps the old shortcut; a
// modifier alone waits for the key it is held with; a
// combination with Ctrl, Alt or Meta, or F13 to F20 alone, becomes the shortcut of `model` named by `which`
// and ends recording; any other key is refused with a sentence and recording goes on. Whether the new
// shortcut could be registered is the app's answer: a refused one is never shown as set, and its
// sentence is `registrationRefusal`. Main thread only.
class ShortcutRecorder : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ShortcutRecorderState)

  Q_PROPERTY(orvik::SettingsState* model READ model WRITE setModel NOTIFY modelChanged)
  // "global" (Preferences::globalShortcut) or "voice" (Preferences::voiceShortcut).
  Q_PROPERTY(QString which READ which WRITE setWhich NOTIFY modelChanged)
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
  // The shortcut's text, "" when none is set.
  Q_PROPERTY(QString display READ display NOTIFY shortcutChanged)
  Q_PROPERTY(QString registrationRefusal READ registrationRefusal NOTIFY shortcutChanged)

 public:
  static constexpr const char* refusalSentence = "Hold Ctrl, Alt or Meta with another key, or use F13 to F20.";

  explicit ShortcutRecorder(QObject* parent = nullptr);
  ~ShortcutRecorder() override;

  SettingsState* model() const;
  void setModel(SettingsState* state);
  QString which() const { return which_; }
  void setWhich(const QString& which);
  bool recording() const noexcept { return recording_; }
  QString refusal() const { return refusal_; }
  QString display() const;
  QString registrationRefusal() const;

  // Starts recording and clears the refusal.
  Q_INVOKABLE void start();
  // Stops recording; the refusal stays until the next start.
  Q_INVOKABLE void stop();
  // Removes the shortcut.
  Q_INVOKABLE void clear();
  // The record button's text: the prompt while recording, else `display` or "Not set" (SettingsTexts).
  Q_INVOKABLE static QString buttonText(bool recording, const QString& display);

  bool eventFilter(QObject* watched, QEvent* event) override;

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void recordingChanged();
  Q_SIGNAL void refusalChanged();
  Q_SIGNAL void shortcutChanged();

 private:
  void pressed(const QKeyEvent& event);
  const std::optional<sundrelane::ShortcutKey>* current() const;
  void setRefusal(const QString& refusal);

  StateLink<SettingsState> model_;
  QString which_ = QStringLiteral("global");
  bool recording_ = false;
  QString refusal_;
};

// The X11 key symbol of a key press: the platform's own when it gives one, else the symbol of Qt's key
// (letters in lower case), or 0 for a key without one. Carbon modifier mask of its modifiers: Ctrl is
// Command, Alt is Option, Meta is Control, Shift is Shift.
std::uint32_t keySymOf(const QKeyEvent& event);
std::uint32_t carbonModifiersOf(Qt::KeyboardModifiers modifiers);

}  // namespace orvik
