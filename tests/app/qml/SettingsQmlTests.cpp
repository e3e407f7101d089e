// Runs the Qt Quick tests of the settings window and the friends page (tst_*.qml beside this file) on one
// AppModel with an in-memory keychain, a temporary data folder and a loopback stand-in for the local model
// server.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuickTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "../FakeSynthesiser.hpp"
#include "App/QmlTypes.hpp"
#include "App/App.hpp"
#include "Friends/FriendsState.hpp"
#include "Platform/Dates.hpp"
#include "AppModel/AppModel.hpp"
#include "Guard/HideListStore.hpp"
#include "Icons/IconProvider.hpp"
#include "Guard/SendLedger.hpp"
#include "Models/ModelAdvisor.hpp"
#include "Platform/NetworkGate.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::Piece;
using orvik::test::Response;
using orvik::test::TestHttpServer;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// What the QML tests arrange and check outside the window, as the singleton "Support" of "OrvikTest".
class Support : public QObject {
  Q_OBJECT

 public:
  // `server` is the model's local model server for the whole program; each test gives it the routes it
  // needs, which win over those of earlier tests.
  Support(orvik::AppModel& model, orvik::ModelsState& models, orvik::GuardState& guard, orvik::MailState& mail,
          TestHttpServer& server, std::filesystem::path settingsFile, std::shared_ptr<std::atomic<VPNStatus>> vpn)
      : model_(model), models_(models), guard_(guard), mail_(mail), server_(server), settingsFile_(std::move(settingsFile)),
        vpn_(std::move(vpn)) {
    reset();
  }

  // A fresh start for each test: a working empty keychain, a machine with room for every suggestion, no
  // local server, no stores, the default hide list and no messages.
  Q_INVOKABLE void reset() {
    memory_ = std::make_shared<InMemoryKeychain>();
    model_.keychain = KeychainStore("test.service", memory_);
    model_.systemProfile = SystemProfile{.chip = "Test chip", .machine = "Test machine", .memoryGB = 64,
                                         .freeDiskGB = 500, .macOS = "Debian GNU/Linux 12 (bookworm)"};
    // No local server: every request is answered "not found", as a server that is not ours would.
    server_.route("*", "/", Response::text("", "text/plain", 404), TestHttpServer::Match::prefix);
    // A download still running from an earlier test ends now, without a word.
    for (const auto& [name, progress] : models_.pulls()) models_.cancelDownload(name);
    models_.setOllamaRunning(false);
    models_.setOllamaModels({});
    guard_.setHideStore(nullptr);
    guard_.setLedger(nullptr);
    guard_.setSendHistory({});
    guard_.setHideList({});
    guard_.setHideListFailed(false);
    model_.notices().clear(orvik::NoticeContext::Line::error);
    model_.notices().clear(orvik::NoticeContext::Line::info);
    model_.preferences().setNewChatsPrivate(true);
    resetShortcuts();
    resetLook();
    // The starting practice mailbox, kept in memory only.
    mail_.mailboxRead(std::nullopt);
    resetVoice();
    data_ = std::make_unique<orvik::test::TempDir>();
  }

  // The shortcuts of a first start (the seeded global one, dictating, and no voice one), registered by a
  // stand-in for the system's registry that takes every combination but the one held by another program.
  void resetShortcuts() {
    held_.clear();
    registered_.clear();
    model_.installHotkeys([this](std::uint32_t id, const std::optional<ShortcutKey>& key) -> std::optional<std::string> {
      if (key && key->display == held_) return "Another program holds " + held_ + ".";
      registered_[id] = key ? key->display : std::string();
      return std::nullopt;
    });
    auto& p = model_.preferences();
    p.setGlobalShortcut(orvik::AppModel::defaultGlobalShortcut());
    p.setGlobalShortcutAction(GlobalShortcutAction::dictate);
    p.setVoiceShortcut(std::nullopt);
  }
  // Two standard voices of the speech service, none chosen or named, nothing said, the wake phrase off.
  void resetVoice() {
    if (synthesiser) {
      synthesiser->installed = {{"English (America)", "en-US", "none"}, {"English (Great Britain)", "en-GB", "none"}};
      synthesiser->said.clear();
    }
    if (voice) {
      voice->setSpokenVoiceID(std::nullopt);
      voice->setSpokenRate(0.5);
      const auto named = voice->voiceLabels();
      for (const auto& [id, name] : named) voice->setVoiceLabel({}, id);
    }
    model_.preferences().setWakeWordEnabled(false);
    model_.preferences().setWakeAction(WakeAction::voice);
    model_.preferences().setVoiceSurface(VoiceSurface::widget);
  }
  // The texts the speech service was given, in order.
  Q_INVOKABLE QStringList said() const {
    QStringList out;
    if (synthesiser)
      for (const orvik::Utterance& utterance : synthesiser->said) out.append(qs(utterance.text));
    return out;
  }
  // Another voice is installed from now on.
  Q_INVOKABLE void installVoice(const QString& name) {
    if (synthesiser) synthesiser->installed.push_back({name.toStdString(), "en", "none"});
  }
  Q_INVOKABLE QString voiceLabel(const QString& id) const {
    if (!voice) return {};
    const auto found = voice->voiceLabels().find(id.toStdString());
    return found == voice->voiceLabels().end() ? QString() : qs(found->second);
  }

  // The field `name` of the browser's stored settings, as stored; undefined without it.
  Q_INVOKABLE QVariant browserSetting(const QString& name) const {
    const SettingsStore store(settingsFile_);
    const auto bytes = store.readBytes("browserSettings");
    if (!bytes) return {};
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    const auto found = json.find(name.toStdString());
    if (found == json.end()) return {};
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_string()) return qs(found->get<std::string>());
    return {};
  }

  orvik::test::FakeSynthesiser* synthesiser = nullptr;
  orvik::VoiceState* voice = nullptr;

  // The names of the practice mailbox's people, in order.
  Q_INVOKABLE QStringList mailPeople() const {
    QStringList names;
    for (const Persona& person : mail_.mailbox().personas) names.append(qs(person.name));
    return names;
  }

  // Another program holds the combination shown as `display` from now on.
  Q_INVOKABLE void holdShortcut(const QString& display) { held_ = display.toStdString(); }
  // The combination the registry holds for the global (`which` "global") or voice shortcut, "" for none.
  Q_INVOKABLE QString registeredShortcut(const QString& which) const {
    const auto id = which == QLatin1String("global") ? orvik::AppModel::globalHotkeyID : orvik::AppModel::voiceHotkeyID;
    const auto found = registered_.find(id);
    return found == registered_.end() ? QString() : qs(found->second);
  }

  // The settings of the appearance, network and calendar panes at their defaults, no VPN state read.
  void resetLook() {
    auto& p = model_.preferences();
    p.setAppearance(AppearanceChoice::system);
    p.setThemeFamily(ThemeFamily::standard);
    p.setReadingSize(16);
    p.setTabOrder(defaultSidebarOrder());
    p.setHiddenTabs({});
    p.setShowVPNIndicator(false);
    p.setShowCalendar(true);
    p.setCalendarSide(CalendarSide::left);
    p.setOpeningPage(OpeningPage::orvikAI);
    p.setShowIntro(true);
    p.setIntroContent(IntroContent::quote);
    p.setShowSidebar(true);
    p.setShowContextPanel(true);
    p.setVpnKillSwitch(false);
    p.setVpnServiceName({});
    p.setCalendarAgendaHidden(false);
    p.setWeekStart(0);
    setVpn(QStringLiteral("unknown"));
    model_.notices().clear(orvik::NoticeContext::Line::error);
  }

  // The VPN state the network watch reads from now on ("connected", "notConnected", "unknown"), taken
  // into the model at once as a poll would.
  Q_INVOKABLE void setVpn(const QString& status) {
    const VPNStatus vpn = fromRawValue<VPNStatus>(status.toStdString()).value_or(VPNStatus::unknown);
    *vpn_ = vpn;
    model_.setVpnStatus(vpn);
    // Assigning the switch applies the gate with the new state, as a poll does.
    model_.preferences().setVpnKillSwitch(model_.preferences().vpnKillSwitch());
  }
  Q_INVOKABLE bool gateBlocks() const { return NetworkGate::shared().blocksOutbound(); }

  // The value stored under `key` in the settings file as it is on disk now; undefined when absent.
  Q_INVOKABLE QVariant storedSetting(const QString& key) const {
    const SettingsStore store(settingsFile_);
    const std::string k = key.toStdString();
    const auto kind = store.kind(k);
    if (!kind) return {};
    switch (*kind) {
      case SettingsStore::Kind::boolean: return store.readBool(k);
      case SettingsStore::Kind::integer: return QVariant::fromValue(static_cast<qint64>(store.readInteger(k)));
      case SettingsStore::Kind::real: return *store.readReal(k);
      case SettingsStore::Kind::string: return qs(*store.readString(k));
      case SettingsStore::Kind::array: {
        QStringList out;
        for (const auto& item : store.readStringArray(k).value_or(std::vector<std::string>{})) out.append(qs(item));
        return out;
      }
      case SettingsStore::Kind::bytes: {
        const auto bytes = store.readBytes(k).value_or(Bytes{});
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
      }
      default: return {};
    }
  }

  // The keychain refuses to delete any item from now on.
  Q_INVOKABLE void refuseDeletes() {
    memory_->setFailure(InMemoryKeychain::Operation::remove, KeychainError(KeychainError::Case::locked));
  }

  // Every keychain call fails as an unreachable Secret Service does.
  Q_INVOKABLE void breakKeychain() {
    for (auto operation : {InMemoryKeychain::Operation::lookup, InMemoryKeychain::Operation::store,
                           InMemoryKeychain::Operation::remove, InMemoryKeychain::Operation::contains})
      memory_->setFailure(operation, KeychainError(KeychainError::Case::unavailable));
  }
  // The key stored for provider `kind`, or "" when there is none.
  Q_INVOKABLE QString storedKey(const QString& kind) const {
    const auto value = KeychainStore("test.service", memory_).get("api-key-" + kind.toStdString());
    return value ? qs(*value) : QString();
  }
  Q_INVOKABLE void plantKey(const QString& kind, const QString& key) {
    memory_->store("test.service", "api-key-" + kind.toStdString(), key.toStdString());
  }

  // The name of the first recommended model on the test machine.
  Q_INVOKABLE QString firstSuggestion() const {
    return qs(ModelAdvisor::recommendations(model_.systemProfile).front().suggestion.name);
  }

  // The machine the recommendations are made for.
  Q_INVOKABLE void setMachine(double memoryGB, double freeDiskGB) {
    model_.systemProfile.memoryGB = memoryGB;
    model_.systemProfile.freeDiskGB = freeDiskGB;
  }

  // Starts a local model server that lists `before`, and `after` once it was asked to pull, and answers a
  // pull with `script`: "progress" (a manifest line, then a quarter done, then nothing for a long time),
  // "errorLine" (an error line, then nothing for a long time), "failure" (status 500) or "success".
  Q_INVOKABLE void serve(const QString& script, const QStringList& before, const QStringList& after) {
    const auto list = [](const QStringList& names) {
      nlohmann::json models = nlohmann::json::array();
      for (const QString& name : names)
        models.push_back({{"name", name.toStdString()}, {"details", {{"parameter_size", "8B"}}}});
      return nlohmann::json{{"models", models}}.dump();
    };
    auto pulled = std::make_shared<std::atomic<bool>>(false);
    server_.route("GET", "/api/tags", [pulled, before = list(before), after = list(after)](const auto&) {
      return Response::text(*pulled ? after : before, "application/json");
    });
    Response pull = Response::chunked({{"{\"status\":\"success\"}\n", 50ms}});
    if (script == "progress")
      pull = Response::chunked({{"{\"status\":\"pulling manifest\"}\n"},
                                {"{\"status\":\"pulling 6a07\",\"total\":4000,\"completed\":1000}\n", 50ms},
                                {"{\"status\":\"success\"}\n", 30s}});
    else if (script == "errorLine")
      pull = Response::chunked({{"{\"error\":\"max retries exceeded\"}\n"}, {"{\"status\":\"success\"}\n", 30s}});
    else if (script == "failure")
      pull = Response::text("{\"error\":\"busy\"}", "application/json", 500);
    server_.route("POST", "/api/pull", [pulled, pull](const auto&) {
      *pulled = true;
      return pull;
    });
    models_.setOllamaRunning(true);
  }
  // A running local model server that lists `installed`.
  Q_INVOKABLE void install(const QStringList& installed) { serve("success", installed, installed); }

  // Opens an empty hide-list store in the data folder.
  Q_INVOKABLE void openHideStore() {
    guard_.setHideStore(std::make_shared<HideListStore>(data_->path(), SecretBox(key_)));
  }
  // How many always-hide words the guard's list holds.
  Q_INVOKABLE int hideTermCount() const { return static_cast<int>(guard_.hideList().terms.size()); }
  Q_INVOKABLE bool hideListFileExists() const { return std::filesystem::exists(data_->path() / HideListStore::fileName); }
  // The stored list as {terms, neverHide, findNames}; {} when it cannot be read.
  Q_INVOKABLE QVariantMap storedHideList() const {
    try {
      const HideList list = HideListStore(data_->path(), SecretBox(key_)).load();
      QStringList terms, never;
      for (const auto& t : list.terms) terms.append(qs(t));
      for (const auto& t : list.neverHide) never.append(qs(t));
      return {{"terms", terms}, {"neverHide", never}, {"findNames", list.findNames}};
    } catch (const std::exception&) {
      return {};
    }
  }
  // A hide-list file that cannot be read, found so at start.
  Q_INVOKABLE void plantUnreadableHideList() {
    openHideStore();
    std::ofstream(data_->path() / HideListStore::fileName, std::ios::binary) << "not a sealed file";
    guard_.setHideListFailed(true);
  }
  Q_INVOKABLE QString hideListFileText() const {
    std::ifstream in(data_->path() / HideListStore::fileName, std::ios::binary);
    return qs(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  // Opens a send ledger holding `count` entries, one minute apart; each found one e-mail address by the
  // pattern check and went to Anthropic.
  Q_INVOKABLE void openLedger(int count) {
    auto ledger = std::make_shared<SendLedger>(data_->path(), SecretBox(key_));
    const Date start = *parseISO8601("2026-12-01T09:00:00Z");
    for (int i = 0; i < count; ++i)
      ledger->record(LedgerEntry::make(start + std::chrono::minutes(i), {"Anthropic"},
                                       i == count - 1 ? LedgerEntry::Action::cancelled : LedgerEntry::Action::sentHidden,
                                       {PIIFinding{PIIKind::email, "a@b.example", {}}}));
    guard_.setLedger(ledger);
  }
  Q_INVOKABLE int ledgerCount() const { return guard_.ledger() ? static_cast<int>(guard_.ledger()->entries().size()) : -1; }

 private:
  orvik::AppModel& model_;
  orvik::ModelsState& models_;
  orvik::GuardState& guard_;
  orvik::MailState& mail_;
  std::shared_ptr<InMemoryKeychain> memory_;
  TestHttpServer& server_;
  std::filesystem::path settingsFile_;
  std::shared_ptr<std::atomic<VPNStatus>> vpn_;
  std::unique_ptr<orvik::test::TempDir> data_;
  std::string held_;
  std::map<std::uint32_t, std::string> registered_;
  Crypto::SecureBytes key_ = SecretBox::generateKey();
};

// What the friends page's tests arrange and check of the friends, as the singleton "FriendsSupport" of
// "OrvikTest". Chats are named by their place in the box.
class FriendsSupport : public QObject {
  Q_OBJECT

 public:
  explicit FriendsSupport(orvik::FriendsState& friends) : friends_(friends) {}

  // The starter friends with a few topics and a mention, nothing selected, nobody typing, no notice.
  Q_INVOKABLE void reset() {
    FriendsBox box = FriendsBox::starter(currentDate());
    box.chats[0].topics = {"cycling", "weekend plans"};
    box.chats[1].topics = {"money"};
    box.post("@me can you confirm Friday?", box.chats[1].id, box.friends[1].id, currentDate());
    friends_.setFriendsBox(std::move(box));
    friends_.setSelectedFriendChat(std::nullopt);
    friends_.setFriendsWaiting({});
    friends_.setFriendsMessage(std::nullopt);
  }
  Q_INVOKABLE void select(int chat) { friends_.setSelectedFriendChat(chatAt(chat).id); }
  Q_INVOKABLE bool hasSelection() const { return friends_.selectedFriendChat().has_value(); }
  Q_INVOKABLE QStringList names() const {
    QStringList names;
    for (const std::string& name : friends_.friendNames()) names.append(qs(name));
    return names;
  }
  Q_INVOKABLE int chatCount() const { return static_cast<int>(friends_.friendsBox().chats.size()); }
  Q_INVOKABLE QString handle() const { return qs(friends_.friendsBox().myHandle); }
  Q_INVOKABLE int messageCount(int chat) const { return static_cast<int>(chatAt(chat).messages.size()); }
  Q_INVOKABLE QString lastText(int chat) const {
    const auto& messages = chatAt(chat).messages;
    return messages.empty() ? QString() : qs(messages.back().text);
  }
  // `count` more messages in the chat, from the friend and the user by turns; `fromFriend` one more.
  Q_INVOKABLE void post(int chat, int count) {
    FriendsBox box = friends_.friendsBox();
    const Uuid id = chatAt(chat).id;
    for (int i = 0; i < count; ++i)
      box.post("Message " + std::to_string(i), id, i % 2 == 0 ? std::optional<Uuid>(chatAt(chat).friendID) : std::nullopt,
               currentDate());
    friends_.setFriendsBox(std::move(box));
  }
  Q_INVOKABLE void setTyping(int chat, bool typing) {
    friends_.setFriendsWaiting(typing ? std::set<Uuid>{chatAt(chat).id} : std::set<Uuid>{});
  }

 private:
  const FriendChat& chatAt(int chat) const { return friends_.friendsBox().chats.at(static_cast<std::size_t>(chat)); }

  orvik::FriendsState& friends_;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    orvik::Services services;
    services.localServerURL = localServer_.baseURL();
    // The main window starts the network watch: it reads the state the tests set, never the machine's.
    services.vpnStatus = [vpn = vpn_] { return vpn->load(); };
    auto synthesiser = std::make_unique<orvik::test::FakeSynthesiser>();
    orvik::test::FakeSynthesiser* fake = synthesiser.get();
    services.synthesiser = std::move(synthesiser);
    model_ = std::make_unique<orvik::AppModel>(std::make_shared<SettingsStore>(settings_.path() / "settings.json"),
                                               std::move(services));
    app_ = std::make_unique<orvik::App>(*model_);
    support_ = std::make_unique<Support>(*model_, app_->models(), app_->guard(), app_->mail(), localServer_,
                                         settings_.path() / "settings.json", vpn_);
    support_->synthesiser = fake;
    support_->voice = &app_->voice();
    support_->resetVoice();
    qml_register_types_Orvik();
    qmlRegisterSingletonInstance("OrvikTest", 1, 0, "Support", support_.get());
    friendsSupport_ = std::make_unique<FriendsSupport>(app_->friends());
    qmlRegisterSingletonInstance("OrvikTest", 1, 0, "FriendsSupport", friendsSupport_.get());
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->addImageProvider(QStringLiteral("icon"), new orvik::IconProvider);
    app_->expose(*engine);
  }
  void cleanupTestCase() {
    NetworkGate::shared().configure(false, VPNStatus::unknown);
    support_.reset();
    friendsSupport_.reset();
  }

 private:
  orvik::test::TempDir settings_;
  std::shared_ptr<std::atomic<VPNStatus>> vpn_ = std::make_shared<std::atomic<VPNStatus>>(VPNStatus::unknown);
  // The local model server, made before the model that asks it and gone after it.
  TestHttpServer localServer_;
  std::unique_ptr<orvik::AppModel> model_;
  std::unique_ptr<orvik::App> app_;
  std::unique_ptr<Support> support_;
  std::unique_ptr<FriendsSupport> friendsSupport_;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)

#include "SettingsQmlTests.moc"
