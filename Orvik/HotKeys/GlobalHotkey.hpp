#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Navigation/ShortcutKey.hpp"

namespace orvik {

// The process-wide registry of the two system-wide hot keys: id 1 is the main shortcut, id 2 the voice
// shortcut. On X11 each hot key is a passive key grab on the root window, taken on Qt's own connection
// together with its Caps Lock and Num Lock variants so that it fires whatever those locks are; presses
// arrive through a native event filter. Elsewhere (Wayland without X11, the offscreen platform) nothing
// can be grabbed and registering reports why. Main thread only.
class GlobalHotkey final : public QAbstractNativeEventFilter {
 public:
  static constexpr std::uint32_t mainId = 1;
  static constexpr std::uint32_t voiceId = 2;

  // The sentence shown when the session offers no way to take system-wide shortcuts.
  static constexpr const char* needsX11Sentence =
      "Global shortcuts need an X11 session. Log in with an X11 session to use them.";

  // The one registry, made on first use (after the QGuiApplication) and kept for the whole run.
  static GlobalHotkey& shared();

  GlobalHotkey(const GlobalHotkey&) = delete;
  GlobalHotkey& operator=(const GlobalHotkey&) = delete;

  // Replaces the hot key of `id` by `key`, or removes it when `key` is absent. Returns nullopt when the
  // shortcut is now active (or removed), otherwise the sentence that says why it is not: another program
  // or the other id holds the combination, the key is not on this keyboard, or the session is not X11.
  // A shortcut that failed is not active at all.
  std::optional<std::string> registerKey(const std::optional<sundrelane::ShortcutKey>& key, std::uint32_t id);

  // Whether `id` has an active hot key.
  bool isRegistered(std::uint32_t id) const;

  // Called on the main thread once per press of an active hot key, with its id; a held key's repeats
  // are not presses.
  std::function<void(std::uint32_t id)> onPress;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct Grab {
    std::uint32_t root = 0;
    std::uint8_t keyCode = 0;
    std::uint16_t modifiers = 0;
  };
  struct HotKey {
    std::uint8_t keyCode = 0;
    std::uint16_t modifiers = 0;  // without the lock modifiers
    std::vector<Grab> grabs;
  };

  GlobalHotkey() = default;
  void release(const std::vector<Grab>& grabs);

  std::map<std::uint32_t, HotKey> hotKeys_;
  bool filterInstalled_ = false;
  std::uint8_t heldKey_ = 0;                                  // the grabbed key down now, 0 for none
  std::pair<std::uint8_t, std::uint32_t> lastRelease_{0, 0};  // its last release: key and server time
};

}  // namespace orvik
