#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/GeneratedProperty.hpp"
#include "Base/SettingForms.hpp"
#include "Base/ShortcutKeyValue.hpp"
#include "Navigation/Places.hpp"
#include "Navigation/ShortcutKey.hpp"
#include "Onboarding/IntroContent.hpp"
#include "Platform/SettingsStore.hpp"
#include "Theme/ThemeFamily.hpp"

class QQmlEngine;

namespace orvik {

// Names for the setting types of the table below (a macro argument cannot hold a comma).
namespace types {
using Int = std::int64_t;
using String = std::string;
using TabList = std::vector<sundrelane::SidebarTab>;
using TabSet = std::set<sundrelane::SidebarTab>;
using ContextTabList = std::vector<sundrelane::ContextTab>;
using OptionalShortcut = std::optional<sundrelane::ShortcutKey>;
using SidebarWidth = SettingForm::ClampedReal<200, 420>;
using PanelWidth = SettingForm::ClampedReal<260, 560>;
template <class E>
using Raw = SettingForm::Raw<E>;
}  // namespace types

// The QML form of each setting type (GeneratedProperty.hpp): an enumeration reads as its raw value, a list
// or set of places or tabs as their raw values, a stored integer as a number.
#define ORVIK_QML_FORM_Int ORVIK_QML_NUMBER
#define ORVIK_QML_FORM_String ORVIK_QML_TEXT
#define ORVIK_QML_FORM_AppearanceChoice ORVIK_QML_TEXT
#define ORVIK_QML_FORM_ThemeFamily ORVIK_QML_TEXT
#define ORVIK_QML_FORM_OpeningPage ORVIK_QML_TEXT
#define ORVIK_QML_FORM_CalendarSide ORVIK_QML_TEXT
#define ORVIK_QML_FORM_IntroContent ORVIK_QML_TEXT
#define ORVIK_QML_FORM_ContextTab ORVIK_QML_TEXT
#define ORVIK_QML_FORM_GlobalShortcutAction ORVIK_QML_TEXT
#define ORVIK_QML_FORM_VoiceSurface ORVIK_QML_TEXT
#define ORVIK_QML_FORM_WakeAction ORVIK_QML_TEXT
#define ORVIK_QML_FORM_TabList ORVIK_QML_TEXTS
#define ORVIK_QML_FORM_TabSet ORVIK_QML_TEXTS
#define ORVIK_QML_FORM_ContextTabList ORVIK_QML_TEXTS
#define ORVIK_QML_FORM_OptionalShortcut ORVIK_QML_SHORTCUT

// ---- The settings table ----------------------------------------------------------------------------
// ORVIK_SETTINGS(X): X(Type, name, Name, default, Form). Each row becomes a Q_PROPERTY of Preferences
// (in its type's QML form, above) with its NOTIFY signal, a getter, and a setter that stores the value
// (publishing a change only when it differs) and writes it under the key "name" with the SettingForm on
// every assignment, equal values included. Preferences::restore reads them back, in this order. A setting joins the table with the
// screen that reads or changes it; until then its key stays in the store as it was written.
#define ORVIK_SETTINGS(X)                                                                                  \
  X(AppearanceChoice, appearance, Appearance, AppearanceChoice::system, Raw<AppearanceChoice>)           \
  X(ThemeFamily, themeFamily, ThemeFamily, ThemeFamily::standard, Raw<ThemeFamily>)                       \
  X(OpeningPage, openingPage, OpeningPage, OpeningPage::orvikAI, Raw<OpeningPage>)                        \
  X(bool, showVPNIndicator, ShowVPNIndicator, false, SettingForm::Bool)                                   \
  X(bool, vpnKillSwitch, VpnKillSwitch, false, SettingForm::Bool)                                         \
  X(String, vpnServiceName, VpnServiceName, {}, SettingForm::String)                                      \
  X(CalendarSide, calendarSide, CalendarSide, CalendarSide::left, Raw<CalendarSide>)                      \
  X(bool, calendarAgendaHidden, CalendarAgendaHidden, false, SettingForm::Bool)                           \
  X(bool, calendarCollapsed, CalendarCollapsed, false, SettingForm::Bool)                                 \
  X(Int, weekStart, WeekStart, 0, SettingForm::Integer)                                                   \
  X(bool, showIntro, ShowIntro, true, SettingForm::BoolObject)                                            \
  X(IntroContent, introContent, IntroContent, IntroContent::quote, Raw<IntroContent>)                     \
  X(double, sidebarWidth, SidebarWidth, 252, SidebarWidth)                                                \
  X(double, panelWidth, PanelWidth, 316, PanelWidth)                                                      \
  X(bool, showCalendar, ShowCalendar, true, SettingForm::BoolObject)                                      \
  X(Int, historyLimit, HistoryLimit, 0, SettingForm::Integer)                                             \
  X(bool, newChatsPrivate, NewChatsPrivate, true, SettingForm::BoolObject)                                \
  X(TabList, tabOrder, TabOrder, sundrelane::defaultSidebarOrder(), SettingForm::Order<SidebarTab>)      \
  X(TabSet, hiddenTabs, HiddenTabs, {}, SettingForm::RawSet<SidebarTab>)                                  \
  X(ContextTabList, contextTabOrder, ContextTabOrder, sundrelane::allCases<ContextTab>(),                 \
    SettingForm::Order<ContextTab>)                                                                       \
  X(ContextTab, defaultContextTab, DefaultContextTab, ContextTab::context, Raw<ContextTab>)               \
  X(bool, showContextPanel, ShowContextPanel, true, SettingForm::BoolObject)                              \
  X(bool, showSidebar, ShowSidebar, true, SettingForm::BoolObject)                                        \
  X(double, readingSize, ReadingSize, 16, SettingForm::Real)                                              \
  X(OptionalShortcut, globalShortcut, GlobalShortcut, {}, SettingForm::OptionalJson<ShortcutKey>)        \
  X(OptionalShortcut, voiceShortcut, VoiceShortcut, {}, SettingForm::OptionalJson<ShortcutKey>)          \
  X(GlobalShortcutAction, globalShortcutAction, GlobalShortcutAction, GlobalShortcutAction::front,        \
    Raw<GlobalShortcutAction>)                                                                            \
  X(WakeAction, wakeAction, WakeAction, WakeAction::voice, Raw<WakeAction>)                                \
  X(VoiceSurface, voiceSurface, VoiceSurface, VoiceSurface::widget, Raw<VoiceSurface>)                    \
  X(bool, wakeWordEnabled, WakeWordEnabled, false, SettingForm::Bool)                                    \
  X(Int, tourSeenVersion, TourSeenVersion, 0, SettingForm::Integer)                                     \
  X(bool, rssColumnOpen, RssColumnOpen, true, SettingForm::BoolObject)                                    \
  X(bool, rssFeedsOpen, RssFeedsOpen, true, SettingForm::BoolObject)

// The generated members of one row (GeneratedProperty.hpp); the setters and QML forms are in
// Preferences.cpp.
#define ORVIK_DECLARE_SETTING(Type, name, Name, fallback, Form) ORVIK_PROPERTY_CORE(Type, name, Name, fallback)

#define ORVIK_SETTING_NAME(Type, name, Name, fallback, Form) name,

// The user's settings: every row of the settings table, kept in the settings store. Owned by the AppModel
// (`AppModel.preferences` in QML, `model.preferences()` in C++), so a view that follows a setting listens
// to this object alone. Main thread only.
class Preferences final : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  // One name per row of the table.
  enum class Setting { ORVIK_SETTINGS(ORVIK_SETTING_NAME) };

  // What the owner does around the store. Each may be empty.
  struct Hooks {
    // After every assignment of `setting`, once it is written (equal values included).
    std::function<void(Setting setting)> stored;
    // After restore read `setting`, whether or not it assigned it.
    std::function<void(Setting setting)> restored;
    // A write that failed (its FileWriteError); the value is kept in memory all the same.
    std::function<void(const std::exception& error)> failed;
  };

  // Reads and writes `store`, shared with the owner; reads nothing until restore.
  Preferences(std::shared_ptr<sundrelane::SettingsStore> store, Hooks hooks, QObject* parent = nullptr);

  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Hands `engine` the preferences, for the singletons that follow them without the app model (the
  // theme); before the engine loads anything. `of` gives them back, or nullptr when none were handed.
  static void expose(QQmlEngine& engine, Preferences& preferences);
  static Preferences* of(QQmlEngine* engine);

  // Reads every setting from the store once, in the table's order, and assigns each through its setter,
  // so each key is written back with the value now held; a row whose form keeps the declared value when
  // nothing usable is stored is left unassigned, and its key unwritten. "appearance" is set without being
  // written back. Calls `restored` after each row. Writes go to the store as they come: the caller batches
  // them (SettingsStore::Batch).
  void restore();

  // Shows `shortcut` (globalShortcut or voiceShortcut) as none without writing its key, as for a hot key
  // the system refused: the next launch tries the stored one again. Runs no hook.
  void dropShortcut(Setting shortcut);

 private:
  using Int = types::Int;
  using String = types::String;
  using TabList = types::TabList;
  using TabSet = types::TabSet;
  using ContextTabList = types::ContextTabList;
  using OptionalShortcut = types::OptionalShortcut;
  using SidebarWidth = types::SidebarWidth;
  using PanelWidth = types::PanelWidth;
  template <class E>
  using Raw = types::Raw<E>;
  using AppearanceChoice = sundrelane::AppearanceChoice;
  using ThemeFamily = sundrelane::ThemeFamily;
  using OpeningPage = sundrelane::OpeningPage;
  using CalendarSide = sundrelane::CalendarSide;
  using SidebarTab = sundrelane::SidebarTab;
  using ContextTab = sundrelane::ContextTab;
  using ShortcutKey = sundrelane::ShortcutKey;
  using GlobalShortcutAction = sundrelane::GlobalShortcutAction;
  using VoiceSurface = sundrelane::VoiceSurface;
  using WakeAction = sundrelane::WakeAction;
  using IntroContent = sundrelane::IntroContent;

  ORVIK_SETTINGS(ORVIK_DECLARE_SETTING)

 private:
  // Stores `value` and signals `changed` when it differs.
  template <class T>
  void assign(T& field, T value, void (Preferences::*changed)()) {
    const bool same = field == value;
    field = std::move(value);
    if (!same) emit(this->*changed)();
  }
  // Writes `value` under `key`, handing a failure to the `failed` hook.
  template <class Form, class T>
  void write(const char* key, const T& value) {
    try {
      Form::write(*store_, key, value);
    } catch (const std::exception& error) {
      if (hooks_.failed) hooks_.failed(error);
    }
  }
  template <class Form, class T>
  void restoreOne(const char* key, const T& fallback, void (Preferences::*setter)(T)) {
    if (auto value = Form::read(*store_, key, fallback)) (this->*setter)(std::move(*value));
  }
  void stored(Setting setting) {
    if (hooks_.stored) hooks_.stored(setting);
  }

  std::shared_ptr<sundrelane::SettingsStore> store_;
  Hooks hooks_;
};

}  // namespace orvik
