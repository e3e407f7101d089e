#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace orvik {

class VoiceState;

// What the voice card shows of a voice conversation: its title with the phase, what was heard, and the
// answer as plain text. Follows `voice` one way; the answer only while a headless conversation runs.
// Main thread only.
class VoiceCardView final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The voice card makes its own.")

  Q_PROPERTY(QString title READ title NOTIFY statusChanged)
  Q_PROPERTY(QString heard READ heard NOTIFY heardChanged)
  Q_PROPERTY(QString reply READ reply NOTIFY replyChanged)

 public:
  VoiceCardView(VoiceState& voice, QObject* parent);

  QString title() const;
  QString heard() const;
  QString reply() const;
  // Ends the conversation, which hides the card.
  Q_INVOKABLE void stop();

  Q_SIGNAL void statusChanged();
  Q_SIGNAL void heardChanged();
  Q_SIGNAL void replyChanged();

 private:
  VoiceState& voice_;
};

// The small card that floats above every window on every desktop while a voice conversation runs without
// the main window (headless): shown and hidden as the conversation starts and ends, never taking the focus
// from the application in front. Made the first time it shows, placed at the top right of the screen's free
// area then, and kept where the user drags it. Under X11 it is a frameless tool window that stays on top
// and is sticky; elsewhere an ordinary small window. Main thread only.
class VoiceCard final : public QObject {
  Q_OBJECT

 public:
  // Made with `engine`, which must outlive it (make it the engine's child), and following `voice`.
  VoiceCard(QQmlEngine& engine, VoiceState& voice, QObject* parent = nullptr);

  // The card's window; none until it first showed.
  QQuickWindow* window() const { return window_; }

 private:
  void sync();
  void make();

  QQmlEngine& engine_;
  VoiceState& voice_;
  VoiceCardView* view_;
  QPointer<QQuickWindow> window_;
};

}  // namespace orvik
