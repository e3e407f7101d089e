// Writes pictures of the app's built screens (the main window in every theme family, sheets, panes),
// light and dark, as PNG files into the folder given as the first argument. Runs offscreen on a
// settings file of its own, so the user's settings are never touched.
#include <algorithm>
#include <fstream>
#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqml.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "App/AccessibleItem.hpp"
#include "App/App.hpp"
#include "Voice/VoiceTexts.hpp"
#include "App/QmlTypes.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "Guard/PIIFinding.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/LineDiff.hpp"
#include "Notes/NotesTexts.hpp"
#include "Friends/FriendsPageView.hpp"
#include "Browser/WebController.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/RawValues.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/TranscriptStore.hpp"
#include "Settings/SettingsWindow.hpp"
#include "Library/ReaderView.hpp"
#include "Library/GraphCanvas.hpp"
#include "Sidebar/SidebarRows.hpp"
#include "SheetAudit.hpp"
#include "Chat/ChatSheets.hpp"
#include "Mail/MailState.hpp"
#include "Help/HelpSheets.hpp"
#include "Library/LibrarySheets.hpp"

namespace {

using namespace sundrelane;

// Set with --audit: every sheet met on the way is checked as a keyboard and screen reader user meets it.
orvik::SheetAudit* audit = nullptr;
// The Library the pictures fill, the App's.
orvik::LibraryState* library = nullptr;
// The palette, whose index the pictures wait for.
orvik::PaletteState* paletteState = nullptr;
orvik::ModelsState* models = nullptr;

// Whether `picture` is written as `name` in `folder`; when auditing, whether it was drawn at all: the audit
// checks the sheets, not the pictures, and encoding PNG files took about a third of its processor time.
bool keep(const QImage& picture, const QString& folder, const QString& name) {
  return audit != nullptr ? !picture.isNull() : picture.save(folder + "/" + name);
}

bool write(QQuickWindow& window, const QString& folder, const QString& name) {
  QTest::qWait(150);
  if (audit != nullptr) audit->look();
  if (keep(window.grabWindow(), folder, name)) return true;
  std::fprintf(stderr, "could not write %s\n", qPrintable(name));
  return false;
}

void setLook(orvik::AppModel& model, ThemeFamily family, bool dark) {
  model.preferences().setThemeFamily(family);
  model.preferences().setAppearance(dark ? AppearanceChoice::darkMinimal : AppearanceChoice::lightEditorial);
}

// `name`-light.png and `name`-dark.png of the window in the standard family; the look is light again after.
bool writeLightAndDark(orvik::AppModel& model, QQuickWindow& window, const QString& folder, const QString& name) {
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    QTest::qWait(200);
    if (!write(window, folder, QStringLiteral("%1-%2.png").arg(name, dark ? "dark" : "light"))) return false;
  }
  setLook(model, ThemeFamily::standard, false);
  return true;
}

// `name`-smallest.png and `name`-large.png of the window at the smallest size and a large one; the size is
// as before after.
bool writeSmallestAndLarge(QQuickWindow& window, const QString& folder, const QString& name) {
  for (const auto& [suffix, size] : {std::pair{"smallest", QSize(900, 580)}, std::pair{"large", QSize(1920, 1200)}}) {
    const QSize before = window.size();
    window.resize(size);
    QTest::qWait(200);
    const bool done = write(window, folder, QStringLiteral("%1-%2.png").arg(name, QLatin1String(suffix)));
    window.resize(before);
    QTest::qWait(100);
    if (!done) return false;
  }
  return true;
}

// A conversation about a garden whose answer uses every kind of block, with its reasoning and sources.
Conversation gardenChat() {
  Conversation chat = Conversation::started(false, false);
  chat.title = "Spring garden";
  chat.messages.push_back({Role::user, "How should I plan the **spring beds**? Keep it short.", {}, {}});
  chat.messages.push_back(
      {Role::assistant,
       "# Spring beds\n\nStart with what you wrote in [[Garden Plan]] and keep the *north bed* for greens. "
       "The seed shop at https://example.org/seeds has the list.\n\n"
       "## What goes where\n\n- North bed: lettuce and spinach\n  - sow every two weeks\n- South bed: tomatoes\n"
       "1. Dig in compost\n2. Sow after the last frost\n\n"
       "```python\nbeds = {\"north\": [\"lettuce\", \"spinach\"], \"south\": [\"tomato\"]}\nfor bed, crops in beds.items(): print(bed, crops)\n```\n\n"
       "> Water in the morning, never at noon.\n\n"
       "| Bed | Crop | Sow |\n|---|---|---|\n| North | Lettuce | March |\n| South | Tomato | May |\n\n---\n\n"
       "### Next step\n\nMark the beds with `stakes` this weekend.",
       std::vector<std::string>{"projects/garden-plan", "notes/seed-list"},
       1});
  chat.messages.push_back({Role::user, "And the herbs?", {}, {}});
  return chat;
}

// The item named `name` in the visual tree below `root`, or nullptr.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

// A machine, a local server with a few models and one download under way, a hide list, a sample in the
// try-it box and a short send history, so every part of the panes has something to show.
// A recogniser that hears nothing: the composer's microphone and waveform show as on a computer with one.
class SilentDictation final : public orvik::DictationSession {
 public:
  QCoro::Task<> start(std::string, OnText, OnEnd) override { co_return; }
  void stop() override {}
};

// A voice conversation in the main window, with its strip, light and dark; then the voice card of one held
// without the main window: listening with nothing heard yet, and reading the open chat's answer to what was
// heard, light and dark.
bool showVoiceCard(orvik::App& top, orvik::AppModel& model, QQuickWindow& window, const QString& folder) {
  orvik::VoiceState& voice = top.voice();
  voice.setVoiceStatus(std::string(VoiceTexts::listening));
  voice.setVoiceChatActive(true);
  if (!writeLightAndDark(model, window, folder, QStringLiteral("voice-chat"))) return false;
  voice.setVoiceChatActive(false);
  voice.setVoiceHeadless(true);
  voice.setVoiceChatActive(true);
  QQuickWindow* card = top.voiceCard() != nullptr ? top.voiceCard()->window() : nullptr;
  if (card == nullptr) {
    std::fprintf(stderr, "the voice card did not show\n");
    return false;
  }
  struct Shot {
    std::string_view status;
    const char* heard;
    bool dark;
    const char* name;
  };
  const Shot shots[] = {
      {VoiceTexts::listening, "", false, "voice-card-listening-light.png"},
      {VoiceTexts::speaking, "What should I plant on a sunny balcony?", false, "voice-card-light.png"},
      {VoiceTexts::speaking, "What should I plant on a sunny balcony?", true, "voice-card-dark.png"},
  };
  bool written = true;
  for (const Shot& shot : shots) {
    setLook(model, ThemeFamily::standard, shot.dark);
    voice.setVoiceStatus(std::string(shot.status));
    voice.setVoiceHeard(shot.heard);
    written = write(*card, folder, QLatin1String(shot.name)) && written;
  }
  voice.setVoiceChatActive(false);
  voice.setVoiceHeadless(false);
  voice.setVoiceStatus({});
  voice.setVoiceHeard({});
  setLook(model, ThemeFamily::standard, false);
  // The offscreen platform gives a window that shows the focus, whatever it asks: the main window takes it back.
  window.requestActivate();
  return QTest::qWaitForWindowActive(&window) && written;
}

void fillForSettings(orvik::GuardState& guard) {
  models->setOllamaRunning(true);
  models->setOllamaModels({"gemma3:4b", "hf.co/someone/Llama-3-8B-abliterated-GGUF:Q4_K_M", "qwen3:8b"});
  models->setChatModels(models->ollamaModels());
  models->setOllamaSizes({{"gemma3:4b", "4.3B"}, {"qwen3:8b", "8.2B"}, {"hf.co/someone/Llama-3-8B-abliterated-GGUF:Q4_K_M", "8B"}});
  models->setModelLabels({{"qwen3:8b", "Everyday Qwen"}});
  guard.setHideList(HideList{.terms = {"Project Lumen", "Acme Ltd"}, .neverHide = {"Sundrelane"}, .findNames = true});
  const Date start = *parseISO8601("2026-12-14T09:30:00Z");
  guard.setSendHistory({LedgerEntry::make(start, {"Anthropic"}, LedgerEntry::Action::sentHidden,
                                          {{PIIKind::email, "a", {}}, {PIIKind::personName, "b", {}}}),
                        LedgerEntry::make(start - std::chrono::hours(3), {"OpenRouter", "the AI company whose model you chose"},
                                          LedgerEntry::Action::cancelled, {{PIIKind::phone, "c", {}}})});
}

// A few chats (one Private, one incognito, one sealed locked chat) and a Library of two sections, one of
// which holds files it cannot show.
void addFixture(orvik::App& app) {
  orvik::AppModel& model = app.model();
  const auto chat = [](const char* title, bool isPrivate, bool incognito) {
    Conversation c = Conversation::started(isPrivate, incognito);
    c.title = title;
    return c;
  };
  std::vector<Conversation> chats{chat("Plan the spring garden", false, false),
                                  chat("Tax questions for this year", true, false),
                                  chat("Birthday present ideas", false, true),
                                  chat("Summarise the quarterly report", false, false)};
  const Uuid locked = Uuid::random();
  model.chats().setConversations(chats);
  model.setSelectedID(chats.front().id);
  app.locks().setLockedHeaders({{locked, LockedChatHeader{locked, Date{std::chrono::sys_days{std::chrono::year{2026} / 3 / 14}}, false}}});

  Workspace notes, work;
  notes.id = Uuid::random();
  notes.name = "Personal notes";
  work.id = Uuid::random();
  work.name = "Work";
  const auto page = [](const char* path, const char* title) { return PageSummary{PageID::fromPath(path), title, {}}; };
  library->setWorkspaces({notes, work});
  library->setAllWikiPages({{notes.id,
                          {page("garden/spring-planting", "Spring planting"), page("garden/compost", "Compost"),
                           page("recipes/bread", "Sourdough bread"), page("reading-list", "Reading list")}},
                         {work.id, {page("projects/atlas/launch", "Atlas launch"), page("meetings", "Meetings")}}});
  library->setHiddenFiles({{notes.id, {"Old Notes/Draft 1.md", "Scan 2.pdf"}}});
  library->setSelectedPage(orvik::PageRef{notes.id, PageID::fromPath("garden/compost")});
}

// A small fixture: two Library sections, a chat with an answer that used pages and two documents, and
// related pages and chats.
void fillChat(orvik::AppModel& model, const QString& dataFolder) {
  auto kbs = library->kbs();
  std::vector<Workspace> sections;
  for (const char* name : {"Garden", "Work"}) {
    const Uuid id = Uuid::random();
    const std::filesystem::path folder = (dataFolder + "/" + name).toStdString();
    std::filesystem::create_directories(folder);
    kbs[id] = std::make_shared<KnowledgeBase>(folder);
    sections.push_back(Workspace{id, name, {}, name, "personal", std::nullopt});
  }
  library->setKbs(kbs);
  library->setWorkspaces(sections);

  Conversation other = Conversation::started(false, false);
  other.title = "Seed catalogue order";
  Conversation chat = Conversation::started(false, false);
  chat.title = "Tomato seedlings";
  chat.messages = {{Role::user, "When should I move the seedlings outside?", {}, {}},
                   {Role::assistant, "After the last frost, once nights stay above 10 \u00B0C.",
                    std::vector<std::string>{sections[0].id.string() + "#garden/tomatoes",
                                             sections[0].id.string() + "#garden/frost-dates"},
                    {}}};
  chat.attachments = std::vector{Attachment::make(Uuid::random(), "planting-plan.pdf", "x", false),
                                 Attachment::make(Uuid::random(), "greenhouse notes.txt", "y", false)};
  chat.wikiMode = WikiMode::automatic;
  model.chats().setConversations({chat, other});
  model.setSelectedID(chat.id);
  RetrievedPage tomatoes;
  tomatoes.pageID = PageID::fromPath("garden/tomatoes");
  tomatoes.title = "Tomatoes";
  tomatoes.wikiName = "Garden";
  RetrievedPage frost = tomatoes;
  frost.pageID = PageID::fromPath("garden/frost-dates");
  frost.title = "Frost dates";
  model.chats().setRelatedPages({tomatoes, frost});
  model.chats().setRelatedChats({ConversationRelator::Match{other.id, other.title, {"seedlings", "tomato"}}});
}

bool showChatPieces(orvik::AppModel& model, QQuickWindow& window, const QString& folder) {
  QTemporaryDir sections;
  fillChat(model, sections.path());
  for (ContextTab tab : allCases<ContextTab>()) {
    model.setContextTab(tab);
    const std::string_view raw = rawValue(tab);
    if (!write(window, folder, QStringLiteral("panel-%1.png").arg(QString::fromUtf8(raw.data(), raw.size()).toLower())))
      return false;
  }
  model.setContextTab(ContextTab::context);

  // The chat page itself: its header, strips and notices in place, then an empty chat's greeting.
  model.notices().report("Moved \"Tomato seedlings\" to the top.", orvik::NoticeContext::info());
  model.notices().report("Couldn\u2019t reach Ollama. Is it running?");
  if (!write(window, folder, "chat-notices.png")) return false;
  model.notices().clear(orvik::NoticeContext::Line::info);
  model.notices().clear(orvik::NoticeContext::Line::error);
  // The chat's two menus, opened as a click opens them.
  for (const char* button : {"actionsMenuButton", "lockMenuButton"}) {
    QQuickItem* item = findItem(window.contentItem(), QLatin1String(button));
    if (item == nullptr) return false;
    QMetaObject::invokeMethod(item, "clicked");
    if (!write(window, folder, QStringLiteral("%1.png").arg(QString::fromLatin1(button).replace("Button", "")))) return false;
    QTest::keyClick(&window, Qt::Key_Escape);
  }
  model.chats().promptRename();
  if (!write(window, folder, "rename-dialog.png")) return false;
  if (auto* content = window.findChild<orvik::ContentView*>()) content->cancelRename();

  // The privacy review of a message held before a cloud send.
  if (const Conversation* open = model.selectedChat()) {
    using sundrelane::PIIFinding;
    using sundrelane::PIIKind;
    const std::string secret = "sk-live-abcdefghijklmnop";
    model.sending().setPendingReview(orvik::PendingSend{
        sundrelane::Uuid::random(), "Email ana@example.org about the Lyon trip with Ana Lima; the key is " + secret + ".",
        {PIIFinding{PIIKind::email, "ana@example.org", {}}, PIIFinding{PIIKind::placeName, "Lyon", {}},
         PIIFinding{PIIKind::personName, "Ana Lima", {}}, PIIFinding{PIIKind::secret, secret, {}}},
        std::nullopt, open->id, sundrelane::ProviderKind::openrouter, open->messages, {}, {}});
    const bool ready = QTest::qWaitFor([&] {
      QQuickItem* preview = findItem(window.contentItem(), QLatin1String("reviewPreview"));
      return preview != nullptr && preview->property("text").toString().contains(QLatin1String("[EMAIL_1]"));
    }, 5000);
    if (!ready) return false;
    // Light and dark at this size, and light at the smallest window.
    const QSize size = window.size();
    const struct {
      bool dark;
      QSize size;
      const char* name;
    } looks[] = {{false, size, "privacy-review-light.png"},
                 {true, size, "privacy-review-dark.png"},
                 {false, QSize(900, 580), "privacy-review-900x580.png"}};
    for (const auto& look : looks) {
      setLook(model, ThemeFamily::standard, look.dark);
      window.resize(look.size);
      QTest::qWait(150);
      if (!write(window, folder, QLatin1String(look.name))) return false;
    }
    setLook(model, ThemeFamily::standard, false);
    window.resize(size);
    model.sending().setPendingReview(std::nullopt);
  }

  Conversation empty = Conversation::started(false, false);
  model.chats().modifyConversations([&](auto& list) { list.insert(list.begin(), empty); });
  model.setSelectedID(empty.id);
  return write(window, folder, "empty-state.png");
}

// The chat with an answer, its attached documents and an error, beside both side columns, at the usual
// window size, the smallest and a large one, light and dark; the smallest also in the gothic and terminal
// families, whose art and fonts crowd the columns most.
bool showSizes(orvik::AppModel& model, QQuickWindow& window, const QString& folder) {
  Conversation chat = gardenChat();
  chat.title = "Plan the spring garden beds and the greenhouse";
  chat.attachments = std::vector{Attachment::make(Uuid::random(), "planting-plan.pdf", "x", false),
                                 Attachment::make(Uuid::random(), "greenhouse notes.txt", "y", false)};
  model.chats().setConversations({chat});
  model.setSelectedID(chat.id);
  model.preferences().setShowSidebar(true);
  model.preferences().setShowContextPanel(true);
  models->setOllamaRunning(true);
  models->setOllamaModels({"llama3.2:3b", "qwen3:8b"});
  models->setModel("llama3.2:3b");
  model.notices().report("Couldn\u2019t reach Ollama. Is it running?");
  const struct {
    int width, height;
    ThemeFamily family;
  } shots[] = {{1100, 720, ThemeFamily::standard}, {900, 580, ThemeFamily::standard}, {1600, 1000, ThemeFamily::standard},
               {900, 580, ThemeFamily::gothic},    {900, 580, ThemeFamily::terminal}};
  for (const auto& shot : shots) {
    window.resize(shot.width, shot.height);
    for (bool dark : {false, true}) {
      setLook(model, shot.family, dark);
      const std::string_view raw = rawValue(shot.family);
      const QString name = QStringLiteral("size-%1x%2-%3-%4.png")
                               .arg(shot.width)
                               .arg(shot.height)
                               .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())), dark ? "dark" : "light");
      if (!write(window, folder, name)) return false;
    }
  }
  // The File menu and the local model menu at the usual size, opened as a click opens them.
  window.resize(1100, 720);
  setLook(model, ThemeFamily::standard, false);
  // The local model menu is made the first time its button opens it: made here without opening it.
  if (QQuickItem* button = findItem(window.contentItem(), QStringLiteral("localModelMenu")))
    for (QObject* child : button->children())
      if (child->metaObject()->indexOfMethod("make()") >= 0) QMetaObject::invokeMethod(child, "make");
  for (const char* menu : {"fileMenu", "localModels"}) {
    auto* popup = window.findChild<QObject*>(QLatin1String(menu));
    if (popup == nullptr) popup = window.contentItem()->findChild<QObject*>(QLatin1String(menu));
    if (popup == nullptr) return false;
    QMetaObject::invokeMethod(popup, "open");
    if (!write(window, folder, QStringLiteral("menu-%1.png").arg(QLatin1String(menu)))) return false;
    QMetaObject::invokeMethod(popup, "close");
  }
  model.notices().clear(orvik::NoticeContext::Line::error);
  window.resize(1280, 800);
  return true;
}

// The guided tour over a chat with an answer, light and dark: its welcome card, and the cards beside the
// places, the model chooser, the quick buttons and the side panel; the composer's at the smallest window
// and the model chooser's at a large one.
bool showTour(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  const Conversation chat = gardenChat();
  model.chats().setConversations({chat});
  model.setSelectedID(chat.id);
  window.resize(1100, 720);
  orvik::TourState& tour = app.tour();
  const auto show = [&](std::size_t step) {
    tour.startTour();
    while (tour.currentStep() != step) tour.nextTourStep();
    QTest::qWait(300);
  };
  for (const auto& [step, name] : {std::pair<std::size_t, const char*>{0, "tour-welcome"},
                                   {1, "tour-places"},
                                   {2, "tour-model"},
                                   {4, "tour-quick"},
                                   {5, "tour-panel"}}) {
    show(step);
    if (!writeLightAndDark(model, window, folder, QLatin1String(name))) return false;
  }
  window.resize(900, 580);
  show(3);
  if (!writeLightAndDark(model, window, folder, "tour-composer-900x580")) return false;
  window.resize(1600, 1000);
  show(2);
  if (!writeLightAndDark(model, window, folder, "tour-model-1600x1000")) return false;
  tour.skipTour();
  window.resize(1280, 800);
  QTest::qWait(300);
  return true;
}

// The lock sheets and the locked chat's page, light and dark: the lock form with a mismatch, the recovery
// code, the remove-lock sheet with its error line, the reveal sheet and a sealed chat's page; the lock form
// also at the smallest window.
bool showLockScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::LocksState& locks = app.locks();
  QTemporaryDir data;
  model.setStore(std::make_shared<TranscriptStore>((data.path() + "/Transcripts").toStdString(),
                                                   SecretBox(SecretBox::generateKey())));
  Conversation chat = Conversation::started(false, false);
  chat.title = "Salary negotiation notes";
  chat.messages = {{Role::user, "How do I ask for a raise?", {}, {}}};
  model.chats().modifyConversations([&](auto& list) { list.insert(list.begin(), chat); });
  model.setSelectedID(chat.id);
  const auto field = [&](const char* name) { return findItem(window.contentItem(), QLatin1String(name)); };
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };

  model.setLockSheet(LockSheetKind::lock(chat.id));
  if (!QTest::qWaitFor([&] { return field("lockPassword") && field("lockPassword")->isVisible(); }, 5000)) return false;
  field("lockPassword")->setProperty("text", QStringLiteral("correct horse"));
  field("lockAgain")->setProperty("text", QStringLiteral("correct hose"));
  if (!both(QStringLiteral("lock-chat"))) return false;
  const QSize size = window.size();
  window.resize(900, 580);
  QTest::qWait(150);
  if (!write(window, folder, QStringLiteral("lock-chat-900x580.png"))) return false;
  window.resize(size);
  model.setLockSheet(std::nullopt);

  if (!QCoro::waitFor(locks.lockChat(chat.id, "correct horse", false))) return false;
  model.setLockSheet(LockSheetKind::lock(chat.id));
  if (!QTest::qWaitFor([&] { return field("recoveryCode") && field("recoveryCode")->isVisible(); }, 5000)) return false;
  if (!both(QStringLiteral("recovery-code"))) return false;
  locks.clearRecoveryCode();
  model.setLockSheet(std::nullopt);

  model.setLockSheet(LockSheetKind::removeLock(chat.id));
  if (!QTest::qWaitFor([&] { return field("removeLockPassword") && field("removeLockPassword")->isVisible(); }, 5000))
    return false;
  field("removeLockPassword")->setProperty("text", QStringLiteral("wrong guess"));
  locks.setLockError("That password didn't open the chat.");
  if (!both(QStringLiteral("remove-lock"))) return false;
  model.setLockSheet(std::nullopt);
  locks.setLockError(std::nullopt);

  model.setLockSheet(LockSheetKind::reveal());
  if (!QTest::qWaitFor([&] { return field("revealPassword") && field("revealPassword")->isVisible(); }, 5000)) return false;
  if (!both(QStringLiteral("reveal-hidden"))) return false;
  model.setLockSheet(std::nullopt);

  // Sealed, then chosen again: its page.
  locks.lockNow(chat.id);
  if (!QTest::qWaitFor([&] { return locks.lockedHeaders().contains(chat.id); }, 5000)) return false;
  model.setSelectedID(chat.id);
  if (!QTest::qWaitFor([&] { return field("lockedChatPage") != nullptr; }, 5000)) return false;
  if (!both(QStringLiteral("locked-chat"))) return false;
  model.setStore(nullptr);
  return true;
}

// The Library place: without a section, with sections and no page, and a page with its tags, links, a
// page linking to it and two stored versions, one compared; light and dark, the smallest and a large window.
bool showReader(orvik::AppModel& model, QQuickWindow& window, const QString& folder) {
  const QSize size = window.size();
  // The sections the other pictures show come back afterwards.
  const auto sections = library->workspaces();
  const auto stores = library->kbs();
  library->setKbs({});
  model.setSidebarMode(SidebarMode::wiki);
  if (!write(window, folder, "reader-no-library.png")) return false;
  QTemporaryDir data;
  const Uuid id = Uuid::random();
  auto kb = std::make_shared<KnowledgeBase>((data.path() + "/Garden").toStdString());
  Page page;
  page.title = "Compost";
  page.tags = {"garden", "soil"};
  for (const char* body : {"Turn the heap every two weeks.\n\nKeep it damp.",
                           "Turn the heap every week.\n\nKeep it damp, never wet.",
                           "# Making compost\n\nTurn the heap **every week** in summer and keep it damp, never wet. "
                           "Greens and browns go in layers; see [[Spring planting]] for where it goes.\n\n"
                           "- Greens: grass, peelings\n- Browns: leaves, card\n\n> Ready when it smells of the woods."}) {
    page.body = body;
    kb->write(page, PageID::fromPath("garden/compost"));
  }
  Page planting;
  planting.title = "Spring planting";
  planting.body = "Dig in the [[compost]] before sowing.";
  kb->write(planting, PageID::fromPath("garden/spring-planting"));
  library->setWorkspaces({Workspace{id, "Garden", {}, "Garden", "personal", std::nullopt}});
  library->setKbs({{id, kb}});
  library->setSelectedPage(std::nullopt);
  library->refreshWiki();
  if (!QTest::qWaitFor([&] { return library->refreshesRunning() == 0; }, 5000)) return false;
  if (!write(window, folder, "reader-home.png")) return false;
  // The Library's home over a fuller section, light and dark, at the smallest window and zoomed in with a
  // page hovered; then the search index sheet, with a file the section leaves out.
  for (int i = 0; i < 24; ++i) {
    Page note;
    note.title = "Note " + std::to_string(i);
    note.body = "See [[note-" + std::to_string((i * 5 + 3) % 24) + "]].";
    const char* folders[] = {"beds", "tools", "harvest"};
    kb->write(note, PageID::fromPath(std::string(folders[i % 3]) + "/note-" + std::to_string(i)));
  }
  std::ofstream((data.path() + "/Garden/Old Draft.md").toStdString()) << "draft";
  library->refreshWiki();
  if (!QTest::qWaitFor([&] { return library->refreshesRunning() == 0; }, 5000)) return false;
  for (const bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    if (!write(window, folder, dark ? "library-home-dark.png" : "library-home-light.png")) return false;
  }
  window.resize(900, 580);
  if (!write(window, folder, "library-home-smallest-dark.png")) return false;
  window.resize(size);
  if (auto* canvas = qobject_cast<orvik::GraphCanvas*>(findItem(window.contentItem(), QStringLiteral("libraryGraph")))) {
    QTest::qWait(100);
    for (int i = 0; i < 3; ++i) canvas->zoomIn();
    canvas->hoverAt(canvas->pointOf(static_cast<int>(library->libraryGraph().nodes.size()) - 1));
  }
  if (!write(window, folder, "library-home-zoomed-dark.png")) return false;
  model.sheets().open(orvik::LibrarySheets::indexHealth);
  if (!QTest::qWaitFor([&] { return library->refreshesRunning() == 0 && paletteState->indexBuiltAt(); }, 5000))
    return false;
  for (const bool dark : {true, false}) {
    setLook(model, ThemeFamily::standard, dark);
    if (!write(window, folder, dark ? "index-health-dark.png" : "index-health-light.png")) return false;
  }
  model.sheets().close(orvik::LibrarySheets::indexHealth);
  library->setSelectedPage(orvik::PageRef{id, PageID::fromPath("garden/compost")});
  auto* view = window.findChild<orvik::ReaderView*>();
  if (view == nullptr || !QTest::qWaitFor([&] { return library->shownPage().has_value(); }, 5000)) return false;
  view->compare(1);
  if (!QTest::qWaitFor([&] { return !view->diffRows().isEmpty(); }, 5000)) return false;
  const struct {
    bool dark;
    QSize size;
    const char* name;
  } looks[] = {{false, size, "reader-light.png"}, {true, size, "reader-dark.png"},
               {false, QSize(900, 580), "reader-smallest.png"}, {true, QSize(1680, 1050), "reader-large-dark.png"}};
  for (const auto& look : looks) {
    window.resize(look.size);
    setLook(model, ThemeFamily::standard, look.dark);
    if (!write(window, folder, QLatin1String(look.name))) return false;
  }
  window.resize(size);
  setLook(model, ThemeFamily::standard, false);
  library->setSelectedPage(std::nullopt);
  model.setSidebarMode(SidebarMode::chats);
  library->setWorkspaces(sections);
  library->setKbs(stores);
  return true;
}

// The create-file sheet on both its steps and the import sheet on an attached letter, light and dark; the
// edit step and the import also at the smallest window.
bool showDocumentSheets(orvik::App& app, QQuickWindow& window, const QString& folder,
                        const sundrelane::Attachment& letter) {
  orvik::AppModel& model = app.model();
  orvik::DocumentsState& documents = app.documents();
  const auto up = [&](const char* name) {
    return QTest::qWaitFor([&] {
      auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(name));
      return item != nullptr && item->isVisible();
    }, 5000);
  };
  const auto take = [&](const QString& name, const char* shownItem, auto open, auto close) {
    open();
    if (!up(shownItem)) {
      std::fprintf(stderr, "%s did not show\n", shownItem);
      return false;
    }
    QTest::qWait(250);
    const bool written = write(window, folder, name);
    close();
    QTest::qWait(150);
    return written;
  };
  const auto noFileSheet = [&] { documents.setFileSheet(std::nullopt); };
  const auto openDraft = [&] {
    documents.openCreateFile({}, sundrelane::DocumentDraft{
                                 "Garden plan", "## Herbs\n\nBasil needs warmth; parsley is hardy.\n\n"
                                                "| Plant | Sow in week |\n|---|---|\n| Basil | 18 |\n| Parsley | 12 |"});
  };
  const auto noImport = [&] { documents.setImportSeed(std::nullopt); };
  // The draft's Save as…: the app's own save dialog, as no portal answers on the pictures' private bus.
  const auto saveDraft = [&] {
    openDraft();
    QTest::qWait(100);
    if (QObject* rules = window.findChild<QObject*>(QStringLiteral("createFileRules")))
      QMetaObject::invokeMethod(rules, "save");
  };
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (!take("create-file-describe-" + look + ".png", "createFileInstruction",
              [&] { documents.openCreateFile({}, std::nullopt); }, noFileSheet) ||
        !take("create-file-edit-" + look + ".png", "createFileBody", openDraft, noFileSheet) ||
        !take("create-file-preview-" + look + ".png", "createFilePreviewPane",
              [&] {
                openDraft();
                QTest::qWait(100);
                if (QObject* rules = window.findChild<QObject*>(QStringLiteral("createFileRules")))
                  rules->setProperty("preview", true);
              },
              noFileSheet) ||
        !take("save-dialog-" + look + ".png", "saveDialogName", saveDraft, noFileSheet) ||
        !take("import-" + look + ".png", "importTitle", [&] { documents.openImport(letter); }, noImport) ||
        !take("import-empty-" + look + ".png", "importChooseFile", [&] { documents.openImport(std::nullopt); }, noImport))
      return false;
  }
  setLook(model, ThemeFamily::standard, false);
  window.resize(900, 580);
  QTest::qWait(100);
  const bool small =
      take(QStringLiteral("create-file-edit-smallest.png"), "createFileBody", openDraft, noFileSheet) &&
      take(QStringLiteral("save-dialog-smallest.png"), "saveDialogName", saveDraft, noFileSheet) &&
      take(QStringLiteral("import-smallest.png"), "importTitle", [&] { documents.openImport(letter); }, noImport);
  window.resize(1280, 800);
  QTest::qWait(100);
  return small;
}

// The calendar panel at the foot of the sidebar and of the side panel, and the full calendar page, on a
// month of this month's events (a daily series, a trip over several days, a crowded day); each light and
// dark, and the compact panel and the page also at the smallest and a large window.
bool showCalendarViews(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::CalendarState& cal = app.calendar();
  const LocalCalendar calendar = cal.appCalendar();
  LocalCalendar::Cursor cursor(calendar);
  const Date now = currentDate();
  const LocalDay today = cursor.localDay(now);
  const auto at = [&](int dayOffset, int hour, int minute = 0) {
    return cursor.wallTime(today.year, today.month, today.day + dayOffset, hour, minute).value_or(now);
  };
  std::vector<CalendarEvent> events;
  CalendarEvent standup = CalendarEvent::make("Stand-up", at(-9, 9, 30), at(-9, 9, 45), false);
  standup.repeatRule = EventRepeat::daily;
  standup.repeatUntil = at(12, 0);
  events.push_back(standup);
  CalendarEvent review = CalendarEvent::make("Team review", at(0, 14), at(0, 15), false);
  review.location = "Room 4";
  review.notes = "Bring the Q3 figures and the projector cable.";
  events.push_back(review);
  events.push_back(CalendarEvent::make("Dentist", at(0, 17, 15), at(0, 18), false));
  CalendarEvent trip = CalendarEvent::make("Trip to Lyon", at(3, 0), at(6, 0), true);
  events.push_back(trip);
  CalendarEvent choir = CalendarEvent::make("Choir", at(-14, 19), at(-14, 21), false);
  choir.repeatRule = EventRepeat::weekly;
  events.push_back(choir);
  for (const char* title : {"Call the venue", "Lunch with Rosa", "Budget", "Design crit"})
    events.push_back(CalendarEvent::make(title, at(8, 10 + int(events.size() % 5)), at(8, 11 + int(events.size() % 5)), false));
  events.push_back(CalendarEvent::make("", at(-2, 11), at(-2, 12), false));
  cal.setCalendarEvents(events);
  cal.setCalendarMonth(now);
  cal.setCalendarSelectedDay(now);
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  model.setContextTab(ContextTab::context);
  model.preferences().setShowContextPanel(true);
  if (!both(QStringLiteral("calendar-compact")) || !writeSmallestAndLarge(window, folder, QStringLiteral("calendar-compact")))
    return false;
  model.preferences().setCalendarSide(CalendarSide::right);
  if (!both(QStringLiteral("calendar-side-panel"))) return false;
  model.preferences().setCalendarSide(CalendarSide::left);
  cal.toggleFullCalendar();
  if (!both(QStringLiteral("calendar-page")) || !writeSmallestAndLarge(window, folder, QStringLiteral("calendar-page")))
    return false;
  cal.openEvent(review.id);
  if (!both(QStringLiteral("calendar-page-event"))) return false;
  cal.setEditingEvent(std::nullopt);
  cal.toggleFullCalendar();
  QTest::qWait(100);
  return true;
}

// The to-do panel with people, a source and a done item; the two review sheets; the event sheet and its
// month; each light and dark, and the event sheet also at the smallest window.
bool showCalendarScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::CalendarState& cal = app.calendar();
  const Conversation* chat = model.selectedChat();
  TodoItem call = TodoItem::make("Call the venue about the projector", std::nullopt, std::nullopt, std::nullopt, currentDate());
  TodoItem figures = TodoItem::make("Send the Q3 figures", "Planning", chat ? std::optional(chat->id) : std::nullopt,
                                    "Vesna", currentDate());
  TodoItem mail = TodoItem::make("Answer Rosa’s mail", "A note", std::nullopt, std::nullopt, currentDate());
  TodoItem done = TodoItem::make("Book the train", std::nullopt, std::nullopt, std::nullopt, currentDate());
  done.done = true;
  cal.setTodos({call, figures, mail, done});
  model.setContextTab(ContextTab::todo);
  model.preferences().setShowContextPanel(true);
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  if (!both(QStringLiteral("todo-panel"))) return false;

  cal.setTodoReview(orvik::TodoReview{Uuid::random(), "Planning", std::nullopt,
                                        {{"Book the meeting room for Thursday", std::nullopt},
                                         {"Send the Q3 figures", "Vesna"},
                                         {"Ask Ned about the projector", "Ned"}}});
  if (!both(QStringLiteral("todo-review"))) return false;
  cal.setTodoReview(std::nullopt);

  const LocalCalendar calendar = cal.appCalendar();
  LocalCalendar::Cursor cursor(calendar);
  const Date ten = cursor.wallTime(2026, 5, 4, 10, 0).value_or(currentDate());
  const Date day = cursor.startOfDay(2026, 5, 8).value_or(currentDate());
  cal.setEventReview(orvik::EventReview{Uuid::random(), "Planning",
                                          {{"Team review", ten, ten + std::chrono::hours(1), false},
                                           {"Trade fair", day, day + std::chrono::hours(24), true}}});
  if (!both(QStringLiteral("event-review"))) return false;
  cal.setEventReview(std::nullopt);

  CalendarEvent event = CalendarEvent::make("Team review", ten, ten + std::chrono::hours(1), false);
  event.repeatRule = EventRepeat::weekly;
  event.repeatUntil = cursor.startOfDay(2026, 6, 29);
  event.location = "Room 4";
  event.notes = "Bring the figures.";
  cal.setEventDraft(event);
  if (!both(QStringLiteral("event-sheet"))) return false;
  const QSize size = window.size();
  window.resize(900, 580);
  QTest::qWait(200);
  if (!write(window, folder, QStringLiteral("event-sheet-smallest.png"))) return false;
  window.resize(size);
  if (QQuickItem* ends = findItem(window.contentItem(), QStringLiteral("eventEndDay")))
    QMetaObject::invokeMethod(ends, "clicked");
  if (!both(QStringLiteral("event-picker"))) return false;
  cal.setEventDraft(std::nullopt);
  model.setContextTab(ContextTab::context);
  QTest::qWait(100);
  return true;
}


// `name`-smallest.png at the smallest window and `name`-large-dark.png at a large one in the dark look; the
// window's size and the light look come back after.
bool writeSmallestAndLargeDark(orvik::AppModel& model, QQuickWindow& window, const QString& folder, const QString& name) {
  const QSize size = window.size();
  window.resize(900, 580);
  QTest::qWait(200);
  if (!write(window, folder, name + QStringLiteral("-smallest.png"))) return false;
  window.resize(1680, 1050);
  setLook(model, ThemeFamily::standard, true);
  QTest::qWait(200);
  const bool written = write(window, folder, name + QStringLiteral("-large-dark.png"));
  setLook(model, ThemeFamily::standard, false);
  window.resize(size);
  return written;
}

// The notes page, empty and with notes (a pinned one, a plain file, a search-free list), light and dark; with
// notes also at the smallest window and a large one.
bool showNotesScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::NotesState& notes = app.notes();
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  notes.setNotes({});
  notes.setSelectedNoteID(std::nullopt);
  model.setSidebarMode(SidebarMode::notes);
  if (!both(QStringLiteral("notes-empty"))) return false;

  const Date now = currentDate();
  Note plan = Note::make("# Launch plan\nShip the beta to the first ten customers on Friday.\n\n- Write the release notes\n"
                         "- Check the invoices with Vesna\n- Book the meeting room for the review",
                         now - std::chrono::minutes(20));
  plan.pinned = true;
  Note groceries = Note::make("Groceries\nMilk, caf\u00e9 beans, lemons, rye bread", now - std::chrono::hours(3));
  Note reading = Note::make("Reading list\nThe Overstory; A Pattern Language; Thinking in Systems",
                            now - std::chrono::hours(30));
  reading.storage = NoteStorage::plainFile;
  reading.fileName = "reading-list-0a1b2c.md";
  Note call = Note::make("Call with Rosa\nShe prefers the Tuesday slot; send the draft contract first.",
                         now - std::chrono::hours(52));
  notes.setNotes({groceries, plan, reading, call});
  notes.setSelectedNoteID(plan.id);
  notes.setMessage(std::string(NotesTexts::folderMissing));
  if (!both(QStringLiteral("notes"))) return false;
  if (!writeSmallestAndLargeDark(model, window, folder, QStringLiteral("notes"))) return false;
  notes.setMessage(std::nullopt);
  model.setSidebarMode(SidebarMode::chats);
  QTest::qWait(100);
  return true;
}

// The feed reader page, empty and with feeds (an article open, a notice line), light and dark; with feeds
// also at the smallest window and a large one, and with the feed column hidden.
bool showFeedScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::FeedsState& feeds = app.feeds();
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  feeds.setFeedState({});
  feeds.setSelectedFeedItemID(std::nullopt);
  model.setSidebarMode(SidebarMode::rss);
  if (!both(QStringLiteral("feeds-empty"))) return false;

  FeedState state;
  const Feed harbour = Feed::make("https://harbour.example/feed.xml", "Harbour Gazette");
  const Feed garden = Feed::make("https://garden.example/atom", "The Allotment Diaries");
  const Feed science = Feed::make("https://science.example/rss", "Weekly Science Notes");
  state.feeds = {harbour, garden, science};
  const Date now = currentDate();
  const auto article = [&](const Feed& feed, int hoursAgo, std::string title, std::string summary) {
    std::string id = FeedItem::makeID(feed.url, std::nullopt, "", title);
    return FeedItem::make(std::move(id), feed.id, std::move(title),
                          "https://example.org/" + std::to_string(hoursAgo), now - std::chrono::hours(hoursAgo),
                          std::move(summary));
  };
  state.items = {
      article(harbour, 2, "New ferry timetable starts on Monday with two extra evening crossings",
              "The harbour office published the winter timetable. Two evening crossings are added on weekdays, and "
              "the first morning boat leaves fifteen minutes earlier.\n\nTickets bought before Monday stay valid."),
      article(harbour, 9, "Tide tables for December", "High tide is at six in the morning for most of the month."),
      article(garden, 20, "Planting garlic before the frost", "Plant the cloves pointed end up, <b>five</b> centimetres deep."),
      article(garden, 50, "What to sow in a cold greenhouse", ""),
      article(science, 70, "Why the sea glows at night", "Tiny plankton give off light when the water moves."),
  };
  state.items[1].isRead = true;
  state.items[1].readLater = true;
  state.items[3].isRead = true;
  feeds.setFeedState(state);
  feeds.setSelectedFeedItemID(state.items[0].id);
  feeds.setRead(state.items[0].id, true);
  feeds.setFeedMessage(std::string("Weekly Science Notes: The server answered with status 503."));
  if (!both(QStringLiteral("feeds"))) return false;
  if (!writeSmallestAndLargeDark(model, window, folder, QStringLiteral("feeds"))) return false;
  feeds.setFeedMessage(std::nullopt);
  model.preferences().setRssColumnOpen(false);
  if (!both(QStringLiteral("feeds-column-hidden"))) return false;
  model.preferences().setRssColumnOpen(true);
  model.setSidebarMode(SidebarMode::chats);
  QTest::qWait(100);
  return true;
}

// The friends page: the People list with no chat open, then a chat with its topics, a mention and the
// friend typing, under the Topics list with a topic unfolded; light and dark, the chat also at the smallest
// window and a large one.
bool showFriendsScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::FriendsState& friends = app.friends();
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  const Date now = currentDate();
  FriendsBox box = FriendsBox::starter(now - std::chrono::hours(2));
  const Uuid ned = box.chats[0].id, vera = box.chats[1].id;
  box.post("Hi Ned! Up for a ride on Saturday?", ned, std::nullopt, now - std::chrono::minutes(50));
  box.post("Always! Let's do the lake loop, then pancakes at my place!", ned, box.friends[0].id,
           now - std::chrono::minutes(49));
  box.post("Perfect. I'll bring the coffee.", ned, std::nullopt, now - std::chrono::minutes(12));
  box.post("@me can you confirm you paid the concert tickets by Friday?", vera, box.friends[1].id,
           now - std::chrono::minutes(30));
  box.setTopics({"cycling", "weekend plans"}, ned);
  box.setTopics({"money", "weekend plans"}, vera);
  box.markRead(ned);
  friends.setFriendsBox(box);
  friends.setSelectedFriendChat(std::nullopt);
  friends.setFriendsWaiting({});
  model.setSidebarMode(SidebarMode::friends);
  if (!both(QStringLiteral("friends"))) return false;

  friends.setSelectedFriendChat(ned);
  friends.setFriendsWaiting({ned});
  friends.setFriendsMessage("Vera couldn\u2019t answer: The model did not write a usable reply. Try again or choose "
                            "another local model.");
  // The Topics list with the shared topic unfolded, as the page shows it after two clicks.
  QQuickItem* page = findItem(window.contentItem(), QStringLiteral("friendsPage"));
  auto* view = page ? page->findChild<orvik::FriendsPageView*>(QStringLiteral("friendsView")) : nullptr;
  if (view == nullptr) return false;
  view->chooseFilter(orvik::FriendsPageView::Filter::Topics);
  view->chooseTopic(QStringLiteral("weekend plans"));
  view->setDraft(QStringLiteral("See you at nine"));
  if (!both(QStringLiteral("friends-chat"))) return false;
  if (!writeSmallestAndLargeDark(model, window, folder, QStringLiteral("friends-chat"))) return false;
  friends.setFriendsWaiting({});
  friends.setFriendsMessage(std::nullopt);
  model.setSidebarMode(SidebarMode::chats);
  QTest::qWait(100);
  return true;
}

// The browser page: the start card, light and dark, also at the smallest window and a large one; then its
// toolbar and banner with a page open. No web engine runs here, so the page area stays empty.
bool showBrowserScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  model.setSidebarMode(SidebarMode::browser);
  if (!both(QStringLiteral("browser"))) return false;
  if (!writeSmallestAndLargeDark(model, window, folder, QStringLiteral("browser"))) return false;
  auto* controller = dynamic_cast<orvik::WebController*>(&app.browser().browser());
  if (controller == nullptr) return false;
  controller->pageReported(QUrl(QStringLiteral("https://fjord.example/articles/tides")), QStringLiteral("Tides"), true,
                           0.45, true, false);
  controller->mediaRefused();
  if (!both(QStringLiteral("browser-page"))) return false;
  if (!writeSmallestAndLargeDark(model, window, folder, QStringLiteral("browser-page"))) return false;
  controller->clearMessage();
  model.setSidebarMode(SidebarMode::chats);
  QTest::qWait(100);
  return true;
}
}  // namespace

// The agent sheet in its three main moments, each light and dark, the approval also at the smallest window:
// planning, a step waiting for approval, and a finished run with a draft and Library proposals.
bool showAgentSheet(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::AgentState& agent = app.agent();
  agent.openAgent(std::string(""));
  orvik::AgentRun* run = agent.agentRun();
  if (run == nullptr) return false;
  run->setGoal("Go through the attached contract, add the deadlines to my to-do list, then draft an email to Maren");
  const auto shoot = [&](const char* name, bool alsoSmall) {
    for (bool dark : {false, true}) {
      setLook(model, ThemeFamily::standard, dark);
      if (!write(window, folder, QStringLiteral("agent-%1-%2.png").arg(QLatin1String(name), dark ? "dark" : "light")))
        return false;
    }
    if (alsoSmall) {
      const QSize size = window.size();
      window.resize(900, 580);
      if (!write(window, folder, QStringLiteral("agent-%1-900x580.png").arg(QLatin1String(name)))) return false;
      window.resize(size);
    }
    setLook(model, ThemeFamily::standard, false);
    return true;
  };
  run->setPhase(AgentPhase::planning);
  if (!shoot("planning", false)) return false;

  run->setPlan({"Read the attached contract.", "Add each deadline to the to-do list.", "Draft an email to Maren."});
  run->append({AgentLogKind::note, std::string(AgentLog::planReadyNote)});
  run->setPhase(AgentPhase::running);
  run->append({AgentLogKind::step, "Step 1: Read an attached document \u2014 name: contract\nTo find the deadlines."});
  run->append({AgentLogKind::result, "Service agreement. Payment due 15 January; notice period ends 31 March."});
  run->append({AgentLogKind::step, "Step 2: Add a to-do \u2014 text: Pay the service invoice by 15 January\nThe first deadline."});
  run->append({AgentLogKind::approval, "Add to your to-do list: \u201CPay the service invoice by 15 January\u201D"});
  run->setPendingApproval("Add to your to-do list: \u201CPay the service invoice by 15 January\u201D");
  if (!shoot("approval", true)) return false;

  run->setPendingApproval(std::nullopt);
  run->append({AgentLogKind::note, "You approved it."});
  run->append({AgentLogKind::result, "Added to the to-do list."});
  KBUpdateProposal proposal;
  proposal.changes.resize(2);
  run->setResults({{"Contract deadlines", "Hi Maren,\n\nthe contract has two dates: the invoice is due on 15 January and "
                                          "the notice period ends on 31 March.\n\nBest,\nSam"}},
                  {orvik::WikiProposal{Uuid::random(), "Work", proposal}});
  run->setFinalText("I added the invoice deadline to your to-do list and drafted an email to Maren. It has not been sent.");
  run->setPhase(AgentPhase::finished);
  if (!shoot("finished", true)) return false;
  agent.stopAgent();
  agent.setShown(false);
  return true;
}

// The mail page on a mailbox with a thread open while its person writes, a failed answer's notice and a
// mail in Trash; the compose sheet over it; each light and dark, and the page also at the smallest and a
// large window.
bool showMailScreens(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  orvik::MailState& mail = app.mail();
  const Date now = currentDate();
  Mailbox box = Mailbox::starter(now - std::chrono::hours(30));
  const Persona vera = box.personas.at(1), third = box.personas.at(2);
  const MailMessage asked = box.send(vera.id, "March figures",
                                     "Hi Vera,\n\ncould you send me the March figures before Friday? The board meets "
                                     "on Monday.\n\nThanks,\nSam",
                                     std::nullopt, now - std::chrono::hours(3));
  const MailMessage answer = box.receive(vera.id, asked,
                                         "Hi Sam,\n\nof course. I will have them ready by Thursday noon, with the "
                                         "regional split you asked for last time.\n\nVera",
                                         now - std::chrono::hours(2));
  const MailMessage lunch = box.send(third.id, "Lunch on Wednesday?", "Are you free for lunch on Wednesday at one?",
                                     std::nullopt, now - std::chrono::hours(26));
  box.move(lunch.id, MailFolder::trash);
  mail.setMailbox(std::move(box));
  mail.openMail(answer.id);
  mail.setMailWaiting({answer.threadID});
  mail.setMailMessage(std::string("Nadia couldn’t answer: The model did not write a usable reply. Try again or "
                                  "choose another local model."));
  model.open(SidebarTab::mail);
  const auto both = [&](const QString& name) { return writeLightAndDark(model, window, folder, name); };
  if (!both(QStringLiteral("mail-page")) || !writeSmallestAndLarge(window, folder, QStringLiteral("mail-page")))
    return false;
  QQuickItem* page = findItem(window.contentItem(), QStringLiteral("mailPage"));
  auto* view = page ? page->property("view").value<QObject*>() : nullptr;
  if (!view) return false;
  QMetaObject::invokeMethod(view, "compose", Q_ARG(int, 2));
  view->setProperty("composeSubject", QStringLiteral("Quarterly review"));
  view->setProperty("composeBody", QStringLiteral("Hi Vera,\n\nshall we go through the quarter on Tuesday?"));
  if (!both(QStringLiteral("mail-compose"))) return false;
  QMetaObject::invokeMethod(view, "cancelCompose");
  mail.setMailWaiting({});
  mail.setMailMessage(std::nullopt);
  QMetaObject::invokeMethod(view, "chooseFolder", Q_ARG(int, 3));
  if (!both(QStringLiteral("mail-trash"))) return false;
  QMetaObject::invokeMethod(view, "chooseFolder", Q_ARG(int, 0));
  model.open(SidebarTab::orvikAI);
  QTest::qWait(100);
  return true;
}

// The window's own dialogs, light and dark: the confirmations of deleting a chat and a Library section, and
// the e-mail draft sheet.
bool showWindowDialogs(orvik::App& app, QQuickWindow& window, const QString& folder) {
  orvik::AppModel& model = app.model();
  const Conversation* chat = model.selectedChat();
  if (chat == nullptr || library->workspaces().empty()) return false;
  const Workspace& section = library->workspaces().front();
  const struct {
    const char* name;
    const char* shownItem;
    std::function<void(bool)> raise;
  } dialogs[] = {
      {"chat-deletion", "chatDeletionConfirm",
       [&, id = chat->id, title = chat->title](bool up) {
         model.chats().setPendingChatDeletion(up ? std::optional(orvik::ChatDeletion{id, title, false}) : std::nullopt);
       }},
      {"section-deletion", "wikiDeletionConfirm",
       [&](bool up) {
         library->setPendingWikiDeletion(up ? std::optional(orvik::WikiDeletion{section.id, section.name, "/home/sam/Library/" + section.name, 12, false})
                                            : std::nullopt);
       }},
      {"email-draft", "emailDraftSheetClose", [&](bool up) { model.sheets().setUp(orvik::ChatSheets::emailDraft, up); }},
  };
  for (const auto& dialog : dialogs) {
    dialog.raise(true);
    const bool up = QTest::qWaitFor([&] {
      auto* item = window.findChild<QQuickItem*>(QLatin1String(dialog.shownItem));
      return item != nullptr && item->isVisible();
    }, 5000);
    if (!up) {
      std::fprintf(stderr, "%s did not show\n", dialog.shownItem);
      return false;
    }
    if (!writeLightAndDark(model, window, folder, QLatin1String(dialog.name))) return false;
    dialog.raise(false);
    QTest::qWait(100);
  }
  return true;
}

// A review for the pictures: a new page and an addition with a warning and its source in one section, a
// rewrite and thrown-out suggestions in another, made by a cloud model.
orvik::KBReview pictureReview() {
  const auto change = [](const char* path, const char* title, std::optional<std::string> before, std::string after) {
    PageChange c;
    c.pageID = PageID::fromPath(path);
    if (before) c.before = Page{};
    if (before) c.before->body = *before;
    c.after.title = title;
    c.after.body = std::move(after);
    c.diff = LineDiff::diff(before.value_or(""), c.after.body);
    return c;
  };
  PageChange planting = change("garden/spring-planting", "Spring planting",
                               "# Spring planting\n\nStart seeds indoors in March.\nHarden off seedlings for a week.\n"
                               "Plant out after the last frost.\nWater deeply twice a week.",
                               "# Spring planting\n\nStart seeds indoors in March.\nHarden off seedlings for a week.\n"
                               "Plant out after the last frost.\nWater deeply twice a week.\n\n## Tulips\n"
                               "Tulip bulbs go in before the first frost, 15 cm deep.");
  planting.reason = "The chat settled when and how deep to plant the tulip bulbs.";
  planting.source = "Tulip bulbs go in before the first frost, about 15 cm deep.";
  PageChange herbs = change("garden/herbs", "Herbs", std::nullopt,
                            "# Herbs\n\nBasil needs warmth and full sun.\nParsley is hardy and likes some shade.");
  herbs.reason = "A new page for the herbs discussed.";
  herbs.warnings = {"This page mentions a name that looks personal; check it before saving."};
  herbs.needsAttention = true;
  PageChange launch = change("projects/atlas/launch", "Atlas launch", "# Atlas launch\n\nLaunch in May.",
                             "# Atlas launch\n\nLaunch moved to June 3.");
  launch.reason = "The launch date changed in the chat.";
  const auto& sections = library->workspaces();
  return orvik::KBReview{Uuid::random(), "Garden plans for spring",
                         {{sections.at(0).id, sections.at(0).name, {{planting, herbs}, {}}},
                          {sections.at(1).id, sections.at(1).name, {{launch}, {"projects/../secrets: a path outside the section"}}}},
                         false, false, {"OpenRouter", "the AI company whose model you chose"}};
}

int main(int argc, char* argv[]) {
  // A desktop-sized screen: the offscreen platform's own is 800 × 600, and windows open fitted to their
  // screen, so the pictures would show them narrowed. Under QT_SCALE_FACTOR the screen has as many more
  // pixels, so that it still holds the largest window. The file is this run's own: runs at other scales may
  // start at the same time.
  const double scale = std::max(1.0, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
  const std::filesystem::path screen =
      std::filesystem::temp_directory_path() /
      ("orvik-screenshots-screen-" + std::to_string(QCoreApplication::applicationPid()) + ".json");
  if (std::FILE* file = std::fopen(screen.c_str(), "w")) {
    std::fprintf(file,
                 R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %d, "height": %d,)"
                 R"( "logicalDpi": 96, "logicalBpp": 32, "dpr": 1}]})",
                 static_cast<int>(1920 * scale), static_cast<int>(1200 * scale));
    std::fclose(file);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray(screen.c_str()));
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  std::error_code ignored;
  std::filesystem::remove(screen, ignored);
  const bool auditing = argc > 1 && std::string_view(argv[1]) == "--audit";
  if (argc < 2 + int(auditing)) {
    std::fprintf(stderr, "usage: OrvikScreenshots [--audit] <folder>\n");
    return 2;
  }
  // Accessibility on from the start, as when a screen reader runs, with the app's own interfaces.
  if (auditing) QAccessible::setActive(true);
  orvik::installAccessibleItems();
  const QString folder = QString::fromLocal8Bit(argv[1 + int(auditing)]);
  QDir().mkpath(folder);
  QTemporaryDir data;
  if (!data.isValid()) return 1;

  // The local model server is never asked: what the settings panes show is set after each opens.
  orvik::Services services;
  services.localServerURL = "http://127.0.0.1:9";
  services.dictation = std::make_shared<SilentDictation>();
  auto settingsStore = std::make_shared<SettingsStore>((data.path() + "/settings.json").toStdString());
  // Past the first run: the setup checklist, the launch intro and the tour are pictured on their own below.
  settingsStore->write("onboardingDone", true);
  settingsStore->write("showIntro", false);
  settingsStore->write("tourSeenVersion", 1);
  // Where the folder chooser of a new Library section starts: a folder of a few sections' folders.
  const QString sectionFolders = data.path() + "/Sections";
  for (const char* name : {"Garden", "Recipes", "Reading notes", "Work"}) QDir().mkpath(sectionFolders + "/" + name);
  settingsStore->write("lastWikiParent", sectionFolders.toStdString());
  orvik::AppModel model(std::move(settingsStore), std::move(services));
  orvik::App top(model);
  library = &top.library();
  paletteState = &top.palette();
  models = &top.models();
  qml_register_types_Orvik();
  QQmlApplicationEngine engine;
  top.expose(engine);
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  window->resize(1280, 800);
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  std::unique_ptr<orvik::SheetAudit> sheetAudit;
  if (auditing) {
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window)) return 1;
    sheetAudit = std::make_unique<orvik::SheetAudit>(*window);
    audit = sheetAudit.get();
  }
  addFixture(top);
  auto* sidebar = window->findChild<QQuickItem*>(QStringLiteral("sidebar"));
  auto* rows = sidebar ? sidebar->findChild<orvik::SidebarRows*>(QStringLiteral("sidebarRows")) : nullptr;
  if (rows == nullptr) {
    std::fprintf(stderr, "the window has no sidebar\n");
    return 1;
  }
  rows->toggleExpanded(QStringLiteral("orvikAI"));
  rows->toggleExpanded(QStringLiteral("library"));

  for (ThemeFamily family : allCases<ThemeFamily>()) {
    for (bool dark : {false, true}) {
      model.preferences().setThemeFamily(family);
      model.preferences().setAppearance(dark ? sundrelane::AppearanceChoice::darkMinimal : sundrelane::AppearanceChoice::lightEditorial);
      QTest::qWait(100);
      const std::string_view raw = sundrelane::rawValue(family);
      const QString suffix = QStringLiteral("%1-%2.png")
                                 .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                                      dark ? QStringLiteral("dark") : QStringLiteral("light"));
      const QImage picture = window->grabWindow();
      const QRectF side = sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), sidebar->height()));
      // The software renderer's picture says a ratio of 1 at any scale: its size tells the true one.
      const qreal ratio = qreal(picture.width()) / window->width();
      const QRect crop(QPointF(side.topLeft() * ratio).toPoint(), QSizeF(side.size() * ratio).toSize());
      for (const auto& [name, image] : {std::pair{"main-" + suffix, picture}, std::pair{"sidebar-" + suffix, picture.copy(crop)}}) {
        if (!keep(image, folder, name)) {
          std::fprintf(stderr, "could not write %s\n", qPrintable(name));
          return 1;
        }
      }
    }
  }

  if (!showSizes(model, *window, folder)) return 1;
  if (!showTour(top, *window, folder)) return 1;

  // The chat, its last question being answered: the live reply shows its thinking row.
  const Conversation chat = gardenChat();
  model.chats().setConversations({chat});
  model.setSelectedID(chat.id);
  model.sending().setThoughts({{chat.id.string() + "#1", orvik::Thought{"The user wants a short plan.", 4}}});
  model.sending().reply().begin(chat.id);
  model.sending().reply().open([](std::string_view piece) { return std::string(piece); }, currentDate());
  model.sending().reply().apply({StreamEvent::thinking("Herbs like sun; basil needs warmth, parsley is hardy…")});
  window->resize(1280, 1120);
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    if (!write(*window, folder, dark ? QStringLiteral("chat-dark.png") : QStringLiteral("chat-light.png"))) return 1;
  }
  model.sending().reply().end();
  window->resize(1280, 800);
  if (!showVoiceCard(top, model, *window, folder)) return 1;

  // The preview sheet of an attached letter, first on the PDF itself, then on the text Orvik read.
  model.preferences().setThemeFamily(sundrelane::ThemeFamily::standard);
  model.preferences().setAppearance(sundrelane::AppearanceChoice::lightEditorial);
  // The side panel beside a chat on each tab, the chat page with its notices, and an empty chat.
  if (!showChatPieces(model, *window, folder)) return 1;
  model.chats().newConversation(false);
  const std::string pdf = ORVIK_SCREENSHOT_PDF;
  sundrelane::Attachment letter = sundrelane::Attachment::make(
      sundrelane::Uuid::random(), "letter.pdf",
      "Dear Ada,\nThe meeting moved to Thursday at 10:30.\nBring the budget for 2027.", false);
  letter.bookmark = sundrelane::bytesOf(pdf);
  model.mutateSelected([&](sundrelane::Conversation& chat) { chat.attachments = std::vector{letter}; });
  model.chats().openAttachmentPreview(QString::fromStdString(letter.id.string()));
  const auto shown = [&](const char* name) {
    auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(name));
    // The PDF view draws its pages on a thread of its own: it shows once the page is drawn.
    const QVariant drawn = item != nullptr ? item->property("currentPageRenderingStatus") : QVariant();
    return item != nullptr && item->isVisible() && (!drawn.isValid() || drawn.toInt() == 1);
  };
  const auto grab = [&](const char* name, const char* shownItem) {
    if (!QTest::qWaitFor([&] { return shown(shownItem); }, 5000)) {
      std::fprintf(stderr, "%s did not show\n", shownItem);
      return false;
    }
    QTest::qWait(150);
    return write(*window, folder, QLatin1String(name));
  };
  if (!grab("attachment-preview-pdf.png", "attachmentPreviewPdf")) return 1;
  auto* readText = window->findChild<QQuickItem*>(QStringLiteral("attachmentPreviewReadText"));
  if (readText == nullptr) return 1;
  QMetaObject::invokeMethod(readText, "clicked");
  if (!grab("attachment-preview-text.png", "attachmentPreviewText")) return 1;
  model.chats().setPreviewedAttachment(std::nullopt);

  // The add-section sheet with a name typed and the research structure chosen, light and dark.
  model.openAddSection();
  if (!QTest::qWaitFor([&] { return shown("addWikiName"); }, 5000)) return 1;
  window->findChild<QQuickItem*>(QStringLiteral("addWikiName"))->setProperty("text", QStringLiteral("Studies"));
  window->findChild<QQuickItem*>(QStringLiteral("addWikiStructure"))->setProperty("currentIndex", 1);
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    QTest::qWait(150);
    if (!write(*window, folder, dark ? QStringLiteral("add-section-dark.png") : QStringLiteral("add-section-light.png")))
      return 1;
  }
  // Its Choose Folder… over the same name: the app's own folder chooser, as no portal answers on the
  // pictures' private bus, starting in a folder of three sections' folders.
  QMetaObject::invokeMethod(window->findChild<QQuickItem*>(QStringLiteral("addWikiChoose")), "clicked");
  if (!QTest::qWaitFor([&] { return shown("folderChooserTitle"); }, 5000)) {
    std::fprintf(stderr, "the folder chooser did not show\n");
    return 1;
  }
  if (!writeLightAndDark(model, *window, folder, QStringLiteral("folder-chooser"))) return 1;
  QMetaObject::invokeMethod(window->findChild<QQuickItem*>(QStringLiteral("folderChooserCancel")), "clicked");
  QTest::qWait(100);
  model.sheets().close(orvik::LibrarySheets::addSection);
  setLook(model, ThemeFamily::standard, false);
  if (!showWindowDialogs(top, *window, folder)) {
    std::fprintf(stderr, "the window's dialogs did not show\n");
    return 1;
  }
  if (!showDocumentSheets(top, *window, folder, letter)) return 1;
  if (!showReader(model, *window, folder)) return 1;

  if (!showLockScreens(top, *window, folder)) {
    std::fprintf(stderr, "the lock screens did not show\n");
    return 1;
  }

  // The help surfaces, light and dark: the setup checklist with the local server running two models, the
  // help sheet and the keyboard shortcuts; the checklist also at the smallest window.
  const auto sheet = [&](const QString& file, const char* doneButton, auto raise, auto fill) {
    raise(true);
    if (!QTest::qWaitFor([&] { return shown(doneButton); }, 5000)) return false;
    QTest::qWait(400);  // the checklist's own ask of the local server finds none
    fill();
    QTest::qWait(150);
    const bool written = write(*window, folder, file);
    raise(false);
    QTest::qWait(100);
    return written;
  };
  const auto serverRunning = [&] {
    models->setOllamaRunning(true);
    models->setOllamaModels({"llama3.1:8b", "qwen3:4b"});
  };
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (!sheet("checklist-" + look + ".png", "onboardingDone", [&](bool up) { model.sheets().setUp(orvik::HelpSheets::onboarding, up); },
               serverRunning) ||
        !sheet("help-" + look + ".png", "helpDone", [&](bool up) { model.sheets().setUp(orvik::HelpSheets::help, up); }, [] {}) ||
        !sheet("shortcuts-" + look + ".png", "shortcutsDone", [&](bool up) { model.sheets().setUp(orvik::HelpSheets::shortcuts, up); }, [] {}))
      return 1;
  }
  window->resize(900, 580);
  QTest::qWait(100);
  if (!sheet(QStringLiteral("checklist-smallest.png"), "onboardingDone", [&](bool up) { model.sheets().setUp(orvik::HelpSheets::onboarding, up); },
             [] {}) ||
      !sheet(QStringLiteral("shortcuts-smallest.png"), "shortcutsDone", [&](bool up) { model.sheets().setUp(orvik::HelpSheets::shortcuts, up); },
             [] {}))
    return 1;
  window->resize(1280, 800);

  // The command palette, opened and typed into by the keyboard: browsing, then searching, light and dark,
  // at the default, the smallest and a large window.
  const auto palette = [&](const QString& file, const QString& typed) {
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    if (!QTest::qWaitFor([&] { return paletteState->shown() && paletteState->indexBuiltAt().has_value(); }, 5000))
      return false;
    QTest::qWait(200);
    for (const QChar c : typed) QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Down);
    QTest::qWait(150);
    const bool written = write(*window, folder, file);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(200);
    return written;
  };
  const struct {
    bool dark;
    QSize size;
    const char* name;
    const char* typed;
  } palettes[] = {{false, QSize(1280, 800), "palette-browse-light.png", ""},
                  {true, QSize(1280, 800), "palette-browse-dark.png", ""},
                  {false, QSize(1280, 800), "palette-search-light.png", "se"},
                  {true, QSize(1280, 800), "palette-search-dark.png", "se"},
                  {false, QSize(900, 580), "palette-browse-smallest.png", ""},
                  {true, QSize(1680, 1050), "palette-search-large-dark.png", "seed"}};
  for (const auto& shot : palettes) {
    setLook(model, ThemeFamily::standard, shot.dark);
    window->resize(shot.size);
    QTest::qWait(100);
    if (!palette(QString::fromUtf8(shot.name), QString::fromUtf8(shot.typed))) return 1;
  }
  window->resize(1280, 800);

  // The launch intro once its line has faded in, light and dark.
  if (auto* content = window->findChild<orvik::ContentView*>()) {
    for (bool dark : {false, true}) {
      setLook(model, ThemeFamily::standard, dark);
      content->setPlayingIntro(true);
      QTest::qWait(1900);
      if (!write(*window, folder, dark ? QStringLiteral("intro-dark.png") : QStringLiteral("intro-light.png"))) return 1;
      QTest::qWait(800);
      if (!write(*window, folder, dark ? QStringLiteral("intro-shrinking-dark.png") : QStringLiteral("intro-shrinking-light.png")))
        return 1;
      if (!QTest::qWaitFor([&] { return !content->playingIntro(); }, 5000)) return 1;
      QTest::qWait(300);
    }
  }
  setLook(model, ThemeFamily::standard, false);

  // The Library job sheet at work, then its review, at the default and the smallest window, then a card's
  // editor with a draft it refuses.
  top.library().setKbProgress("Comparing the conversation with your “Work” section…");
  top.library().setKbDetail("");
  top.library().setKbSheetVisible(true);
  top.library().setKbJob(orvik::KBJobState::working());
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    QTest::qWait(150);
    if (!write(*window, folder, dark ? QStringLiteral("library-job-dark.png") : QStringLiteral("library-job-light.png")))
      return 1;
  }
  top.library().setKbJob(orvik::KBJobState::review(pictureReview()));
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    QTest::qWait(200);
    if (!write(*window, folder, dark ? QStringLiteral("library-review-dark.png") : QStringLiteral("library-review-light.png")))
      return 1;
  }
  window->resize(900, 580);
  QTest::qWait(200);
  if (!write(*window, folder, QStringLiteral("library-review-small-dark.png"))) return 1;
  window->resize(1280, 800);
  if (QQuickItem* edit = findItem(window->contentItem(), "editText_projects/atlas/launch")) {
    QMetaObject::invokeMethod(edit, "clicked");
    QTest::qWait(100);
    if (QQuickItem* editor = findItem(window->contentItem(), "editor_projects/atlas/launch"))
      editor->setProperty("text", QStringLiteral(" \n"));
    if (QQuickItem* scroller = findItem(window->contentItem(), "reviewScroller"))
      if (auto* flick = scroller->property("contentItem").value<QQuickItem*>()) flick->setProperty("contentY", 10000);
  }
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    QTest::qWait(200);
    if (!write(*window, folder, dark ? QStringLiteral("library-editor-dark.png") : QStringLiteral("library-editor-light.png")))
      return 1;
  }
  library->cancelKBJob();
  setLook(model, ThemeFamily::standard, false);
  if (!showAgentSheet(top, *window, folder)) return 1;

  if (!showNotesScreens(top, *window, folder)) {
    std::fprintf(stderr, "the notes screens did not show\n");
    return 1;
  }
  if (!showFeedScreens(top, *window, folder)) {
    std::fprintf(stderr, "the feed reader screens did not show\n");
    return 1;
  }
  if (!showFriendsScreens(top, *window, folder)) {
    std::fprintf(stderr, "the friends screens did not show\n");
    return 1;
  }
  if (!showBrowserScreens(top, *window, folder)) {
    std::fprintf(stderr, "the browser screens did not show\n");
    return 1;
  }
  if (!showCalendarScreens(top, *window, folder)) {
    std::fprintf(stderr, "the calendar screens did not show\n");
    return 1;
  }
  if (!showCalendarViews(top, *window, folder)) {
    std::fprintf(stderr, "the calendar views did not show\n");
    return 1;
  }
  if (!showMailScreens(top, *window, folder)) {
    std::fprintf(stderr, "the mail screens did not show\n");
    return 1;
  }

  // The settings panes.
  model.systemProfile = SystemProfile{.chip = "AMD Ryzen 7 7840U w/ Radeon 780M Graphics", .machine = "ThinkPad T14s Gen 4",
                                      .memoryGB = 32, .freeDiskGB = 212.4, .macOS = "Debian GNU/Linux 12 (bookworm)"};
  auto keys = std::make_shared<InMemoryKeychain>();
  keys->store(KeychainStore::applicationService, KeychainStore::apiKeyAccount("anthropic"), "sk-ant-picture");
  model.keychain = KeychainStore(std::string(KeychainStore::applicationService), keys);
  QQuickWindow* settings = orvik::loadSettingsWindow(engine);
  if (settings == nullptr) return 1;
  settings->show();
  if (!QTest::qWaitForWindowExposed(settings)) return 1;
  model.preferences().setThemeFamily(sundrelane::ThemeFamily::standard);
  // The mail pane's people: the starting mailbox and one the user added.
  if (top.mail().mailbox().personas.empty()) top.mail().mailboxRead(std::nullopt);
  top.mail().addPerson();
  // The appearance pane with a place hidden, and the network pane with the kill switch on and no VPN.
  model.preferences().setHiddenTabs({sundrelane::SidebarTab::mail});
  model.preferences().setVpnServiceName("Mullvad");
  model.preferences().setVpnKillSwitch(true);
  model.setVpnStatus(sundrelane::VPNStatus::notConnected);
  const struct {
    const char* file;
    const char* tab;
    const char* part;
    const char* scrolledTo = nullptr;  // an item of the pane to scroll to the top, or "end"
  } panes[] = {{"settings-models", "Orvik AI", "Models"},
               {"settings-keys", "Orvik AI", "API keys"},
               {"settings-voice", "Orvik AI", "Voice"},
               {"settings-voice-end", "Orvik AI", "Voice", "end"},
               {"settings-privacy", "Privacy", nullptr},
               {"settings-appearance", "Appearance", nullptr},
               {"settings-appearance-places", "Appearance", nullptr, "placeList"},
               {"settings-appearance-end", "Appearance", nullptr, "end"},
               {"settings-network", "Network", nullptr},
               {"settings-calendar", "Calendar", nullptr},
               {"settings-library", "Library", nullptr},
               {"settings-rss", "RSS Reader", nullptr},
               {"settings-notes", "Notes", nullptr},
               {"settings-mail", "Mail", nullptr},
               {"settings-friends", "Friends", nullptr},
               {"settings-browser", "Browser", nullptr},
               {"settings-shortcuts", "Shortcuts", nullptr},
               {"settings-shortcuts-end", "Shortcuts", nullptr, "end"}};
  for (bool dark : {false, true}) {
    model.preferences().setAppearance(dark ? sundrelane::AppearanceChoice::darkMinimal : sundrelane::AppearanceChoice::lightEditorial);
    for (const auto& pane : panes) {
      QMetaObject::invokeMethod(settings, "showPane", Q_ARG(QVariant, QString::fromUtf8(pane.tab)));
      if (QQuickItem* assistant = findItem(settings->contentItem(), "orvikAISettings"); assistant && pane.part)
        assistant->setProperty("part", QString::fromUtf8(pane.part));
      QTest::qWait(300);  // the pane's own refresh of the local server finds none
      fillForSettings(top.guard());
      models->setPulls({{"gemma3:12b", PullProgress{"pulling 6a0746a1ec1a", 0.42}}});
      // The voice part's end, with the voices worth installing unfolded.
      if (QQuickItem* voices = findItem(settings->contentItem(), "worthDownloading"); voices && pane.scrolledTo)
        voices->setProperty("open", true);
      if (QQuickItem* trial = findItem(settings->contentItem(), "trialArea"))
        trial->setProperty("text", QStringLiteral("Send the Project Lumen notes to ann@example.org"));
      QQuickItem* form = findItem(settings->contentItem(), "appearanceSettings");
      if (!form) form = findItem(settings->contentItem(), "shortcutsSettings");
      if (!form) form = findItem(settings->contentItem(), "voiceSettings");
      if (form && pane.scrolledTo) {
        QTest::qWait(50);
        const qreal end = form->property("contentHeight").toReal() - form->height();
        QQuickItem* item = findItem(form, pane.scrolledTo);
        const qreal top = item ? item->mapToItem(form, QPointF()).y() + form->property("contentY").toReal() - 80 : end;
        form->setProperty("contentY", std::min(end, top));
      }
      QTest::qWait(150);
      if (!write(*settings, folder, QStringLiteral("%1-%2.png").arg(QString::fromUtf8(pane.file), dark ? "dark" : "light")))
        return 1;
    }
  }
  delete settings;
  model.preferences().setVpnKillSwitch(false);
  if (!audit) return 0;
  audit->finish();
  for (const QString& fault : audit->faults()) std::fprintf(stderr, "%s\n", qPrintable(fault));
  std::printf("%d sheets checked, %d came up, %lld faults\n", audit->checked(), audit->cameUp(),
              static_cast<long long>(audit->faults().size()));
  return audit->faults().isEmpty() ? 0 : 1;
}
