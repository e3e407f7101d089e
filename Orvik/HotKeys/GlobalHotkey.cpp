#include "HotKeys/GlobalHotkey.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "Navigation/ShortcutKeyTable.hpp"

namespace orvik {

namespace {

namespace Table = sundrelane::ShortcutKeyTable;

constexpr std::uint32_t kNumLockSym = 0xff7f;

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Freed = std::unique_ptr<T, FreeDeleter>;

struct KeySymbolsDeleter {
  void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// Qt's own connection to the X server, or nullptr when the application does not run on X11.
xcb_connection_t* x11Connection() {
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// The modifier bit that Num Lock sets, read from the server's modifier map (Mod2 when it is not mapped).
std::uint16_t numLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  const Freed<xcb_keycode_t> numLockCodes(xcb_key_symbols_get_keycode(symbols, kNumLockSym));
  const Freed<xcb_get_modifier_mapping_reply_t> map(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  if (numLockCodes == nullptr || map == nullptr) return XCB_MOD_MASK_2;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int perModifier = map->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int slot = 0; slot < perModifier; ++slot) {
      const xcb_keycode_t code = codes[modifier * perModifier + slot];
      for (const xcb_keycode_t* numLock = numLockCodes.get(); code != 0 && *numLock != 0; ++numLock) {
        if (*numLock == code) return static_cast<std::uint16_t>(1u << modifier);
      }
    }
  }
  return XCB_MOD_MASK_2;
}

std::string shownAs(const sundrelane::ShortcutKey& key) {
  return Table::displayText(key.keyCode, key.modifiers).value_or(key.display);
}

}  // namespace

GlobalHotkey& GlobalHotkey::shared() {
  // Never destroyed: it filters the application's events for the whole run, and its grabs end with the
  // X connection.
  static GlobalHotkey* const registry = new GlobalHotkey;
  return *registry;
}

bool GlobalHotkey::isRegistered(std::uint32_t id) const { return hotKeys_.contains(id); }

void GlobalHotkey::release(const std::vector<Grab>& grabs) {
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr || grabs.empty()) return;
  for (const Grab& grab : grabs) xcb_ungrab_key(connection, grab.keyCode, grab.root, grab.modifiers);
  xcb_flush(connection);
}

std::optional<std::string> GlobalHotkey::registerKey(const std::optional<sundrelane::ShortcutKey>& key,
                                                     std::uint32_t id) {
  if (const auto found = hotKeys_.find(id); found != hotKeys_.end()) {
    release(found->second.grabs);
    hotKeys_.erase(found);
  }
  if (!key) return std::nullopt;

  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr) return std::string(needsX11Sentence);

  const std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(connection));
  xcb_keycode_t keyCode = 0;
  for (const std::uint32_t keySym : Table::xKeySyms(key->keyCode)) {
    const Freed<xcb_keycode_t> found(symbols ? xcb_key_symbols_get_keycode(symbols.get(), keySym) : nullptr);
    if (found != nullptr && found.get()[0] != 0) {
      keyCode = found.get()[0];
      break;
    }
  }
  if (keyCode == 0) return shownAs(*key) + " cannot be a global shortcut: its key is not on this keyboard.";
  const HotKey wanted{keyCode, Table::xModifiers(key->modifiers), {}};
  for (const auto& [otherId, other] : hotKeys_) {
    if (other.keyCode == wanted.keyCode && other.modifiers == wanted.modifiers) {
      return shownAs(*key) + " is already Orvik's other global shortcut. Choose another one.";
    }
  }

  if (!filterInstalled_) {
    qGuiApp->installNativeEventFilter(this);
    filterInstalled_ = true;
  }

  // Grab every lock variant on every screen's root, then check each request: the server refuses a
  // combination another client holds with BadAccess, and then nothing of this hot key may stay grabbed.
  const std::uint16_t numLock = numLockMask(connection, symbols.get());
  const std::array<std::uint16_t, 4> variants{0, XCB_MOD_MASK_LOCK, numLock,
                                              static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
  std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
  for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0; xcb_screen_next(&roots)) {
    for (const std::uint16_t variant : variants) {
      const Grab grab{roots.data->root, wanted.keyCode, static_cast<std::uint16_t>(wanted.modifiers | variant)};
      requests.emplace_back(grab, xcb_grab_key_checked(connection, 0, grab.root, grab.modifiers, grab.keyCode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  HotKey hotKey = wanted;
  bool refused = false;
  for (const auto& [grab, cookie] : requests) {
    if (const Freed<xcb_generic_error_t> error(xcb_request_check(connection, cookie)); error != nullptr) {
      refused = true;
    } else {
      hotKey.grabs.push_back(grab);
    }
  }
  if (refused) {
    release(hotKey.grabs);
    return shownAs(*key) + " is already used by another program. Choose another shortcut.";
  }
  hotKeys_.emplace(id, std::move(hotKey));
  return std::nullopt;
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_KEY_RELEASE) {
    // Held keys repeat as presses, with or without a release in between; a release followed by a press
    // at the very same time is such a repeat, so the release is remembered.
    const auto* release = static_cast<const xcb_key_release_event_t*>(message);
    if (release->detail == heldKey_) {
      heldKey_ = 0;
      lastRelease_ = {release->detail, release->time};
    }
    return false;
  }
  if (type != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  // The server activates a grab only when exactly its modifiers are down; the high bits are mouse buttons.
  const std::uint16_t modifiers = press->state & 0xff;
  std::optional<std::uint32_t> pressed;
  for (const auto& [id, hotKey] : hotKeys_) {
    for (const Grab& grab : hotKey.grabs) {
      if (grab.root == press->event && grab.keyCode == press->detail && grab.modifiers == modifiers) pressed = id;
    }
  }
  if (!pressed) return false;
  const bool repeat =
      press->detail == heldKey_ || (press->detail == lastRelease_.first && press->time == lastRelease_.second);
  heldKey_ = press->detail;
  // The callback may register again, so it runs after the walk over the hot keys.
  if (!repeat && onPress) onPress(*pressed);
  return true;
}

}  // namespace orvik
