/*
 * Shows a headless voice conversation in a small window and gives its QML the texts to display.
 * VoiceCardView turns VoiceState's signals into its own and works each text out afresh when QML
 * reads it. VoiceCard reacts to the start and end of a conversation: sync makes the window on
 * first need, shows it and asks for stickiness, or hides it again.
 */
#include "Voice/VoiceCard.hpp"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AppModel/QmlValue.hpp"
#include "Voice/SpeechText.hpp"
#include "Voice/VoiceState.hpp"
#include "Voice/VoiceTexts.hpp"

namespace orvik {

namespace VoiceTexts = sundrelane::VoiceTexts;

namespace {

// Waits for the X server's answer. The atom is created when the server does not know it yet (the 0
// argument); a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Asks the window manager to show `window` on every desktop (_NET_WM_STATE_STICKY); nothing outside X11.
void makeSticky(QWindow& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return;
  // Zeroed, so the fields not set below, among them the second state to change, read as none.
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window.winId());
  event.type = atom(connection, "_NET_WM_STATE");
  event.data.data32[0] = 1;  // add
  event.data.data32[1] = atom(connection, "_NET_WM_STATE_STICKY");
  event.data.data32[3] = 1;  // from an application
  // Window managers listen for state requests on the root window under these two masks, so the
  // event goes there and names the card in event.window.
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

}  // namespace

VoiceCardView::VoiceCardView(VoiceState& voice, QObject* parent) : QObject(parent), voice_(voice) {
  connect(&voice, &VoiceState::voiceStatusChanged, this, &VoiceCardView::statusChanged);
  connect(&voice, &VoiceState::voiceHeardChanged, this, &VoiceCardView::heardChanged);
  // Every chat's answer streams through shownReply, a change per piece; the card follows it only while it
  // shows, and takes the answer as it is when it appears.
  connect(&voice, &VoiceState::shownReplyChanged, this, [this] {
    if (voice_.voiceChatActive() && voice_.voiceHeadless()) emit replyChanged();
  });
  connect(&voice, &VoiceState::voiceChatActiveChanged, this, &VoiceCardView::replyChanged);
}

QString VoiceCardView::title() const { return qmlvalue::text(VoiceTexts::cardTitle(voice_.voiceStatus())); }

QString VoiceCardView::heard() const { return qmlvalue::text(VoiceTexts::heardLine(voice_.voiceHeard())); }

QString VoiceCardView::reply() const {
  return qmlvalue::text(sundrelane::SpeechText::plainForDisplay(voice_.shownReply()));
}

// Leads back to VoiceCard::sync through voiceChatActiveChanged; nothing hides the window here.
void VoiceCardView::stop() { voice_.stopVoiceChat(); }

VoiceCard::VoiceCard(QQmlEngine& engine, VoiceState& voice, QObject* parent)
    : QObject(parent), engine_(engine), voice_(voice), view_(new VoiceCardView(voice, this)) {
  // Starting sets headless before active, and stopping clears active first: one signal does.
  connect(&voice, &VoiceState::voiceChatActiveChanged, this, &VoiceCard::sync);
}

void VoiceCard::sync() {
  if (!voice_.voiceChatActive() || !voice_.voiceHeadless()) {
    if (window_) window_->hide();
    return;
  }
  if (!window_) make();
  // Making the window can fail; the conversation then runs without a card, and the next headless
  // start tries again.
  if (!window_) return;
  window_->show();
  window_->raise();
  // Asked at each showing and after show: a window manager drops a window's state when the window
  // is withdrawn.
  makeSticky(*window_);
}

void VoiceCard::make() {
  QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Orvik/Voice/VoiceCard.qml")));
  // The view is handed over as an initial property, so the QML's bindings have it from their first
  // evaluation.
  QObject* made = component.createWithInitialProperties({{QStringLiteral("view"), QVariant::fromValue(view_)}});
  window_ = qobject_cast<QQuickWindow*>(made);
  if (!window_) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    // Reached with no object at all, or with a root object that is not a window, which must not be
    // left behind.
    delete made;
    return;
  }
  // The engine's, as the window it runs in: it goes with the engine.
  QQmlEngine::setObjectOwnership(window_, QQmlEngine::CppOwnership);
  // QWindow has a setParent of its own, for a parent window, that hides QObject's; the cast picks
  // the ownership one.
  static_cast<QObject*>(window_.data())->setParent(&engine_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const auto at = VoiceTexts::cardPosition({free.x(), free.y(), free.width(), free.height()}, window_->height());
  // Done only here and not in sync, so a later showing leaves the card where the user dragged it.
  window_->setPosition(at.x, at.y);
}

}  // namespace orvik
