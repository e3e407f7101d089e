// Library commands typed in a chat ("update my Work library to say …", "delete my Work library") and the
// removal of a section's folder to the Trash.
#include <QFile>
#include <QPointer>

#include <fstream>
#include <sstream>

#include "LibraryState.hpp"
#include "Library/SectionFolders.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& text) { return "“" + text + "”"; }

// The text of the desktop's "user-dirs.dirs" beside the home folder's configuration; empty when absent.
std::string userDirsText(const fs::path& home) {
  // A variable that is set but empty counts as unset, which leads to .config in the home folder.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path file = (config && *config ? fs::path(config) : home / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::ostringstream text;
  // When the file could not be opened nothing is inserted and only the stream's fail state is set,
  // so the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Returns true when the command was dealt with here, even if only by a refusal, and false when it
// was not taken up. An update starts a Library job; a deletion only starts the check that leads to
// a question.
bool LibraryState::runWikiCommand(const WikiCommand& command, const std::string& text) {
  context_.clearChatNotices();
  // The name must match exactly, and the first section in list order with that name is used.
  const auto section = std::find_if(workspaces().begin(), workspaces().end(),
                                    [&](const Workspace& w) { return w.name == command.wiki; });
  // Handled before the job and incognito checks, since asking about a deletion neither starts a
  // Library job nor changes a page.
  if (command.kind == WikiCommand::Kind::deletion) {
    if (section == workspaces().end()) return false;
    noteDeletionCheck(section->id, section->name, text);
    return true;
  }
  if (!host_) return false;
  if (const Conversation* chat = host_->selectedChat(); chat && chat->isIncognito.value_or(false)) {
    context_.report("This chat is incognito, so it can’t change your Library. Turn the ghost off first.");
    return true;
  }
  // A section can be listed without an open store in kbs(), and then there are no pages to update.
  if (section == workspaces().end() || !kbs().contains(section->id) || !host_->selectedChat()) return false;
  // The job counts as running from here, so nothing else starts one while the API key is read.
  setKbJob(KBJobState::working());
  runUpdateCommand(section->id, text, kbTask_.restart());
  return true;
}

// The id and the text are taken by value because the coroutine goes on after runWikiCommand has
// returned. It reads the key, checks whether the model may be used, notes the command in the chat
// and then has the engine propose changes for review.
QCoro::Task<> LibraryState::runUpdateCommand(Uuid sectionID, std::string text, std::stop_token stop) {
  QPointer<LibraryState> self(this);
  QCoro::Task<LibraryHost::ModelChoice> making = libraryModel();
  auto [provider, model] = co_await making;
  if (!self || stop.stop_requested() || !host_) co_return;
  // Looked up only now, by id, because the sections and the selected chat may have changed while
  // the key was read.
  const auto section = std::find_if(workspaces().begin(), workspaces().end(), [&](const Workspace& w) { return w.id == sectionID; });
  const auto kb = kbs().find(sectionID);
  const Conversation* chat = host_->selectedChat();
  // The refusals come after the key is read: the typed text goes back to the composer with the sentence.
  const auto refuse = [&](std::string sentence) {
    setKbJob(KBJobState::idle());
    host_->giveBack(text, std::move(sentence));
  };
  if (section == workspaces().end() || kb == kbs().end() || !chat) {
    setKbJob(KBJobState::idle());
    // There is no sentence to show here, so only the typed text goes back to the composer.
    host_->restoreDraft(text);
    co_return;
  }
  if (!provider)
    co_return refuse("Add your " + std::string(displayName(kbProviderKind_)) +
                     " API key in Settings, or choose a different model for the Library.");
  if (model.empty()) co_return refuse("Choose a model for the Library in Settings → Library.");
  const bool local = provider->isLocal();
  // Read before the next wait, because chat points into the host's data and must not be used after
  // it.
  const bool isPrivate = chat->sensitivity == Sensitivity::sensitive;
  if (isPrivate && !local)
    co_return refuse("This conversation is Private, so the Library update needs a local model. Choose one in Settings → "
                     "Library.");
  if (host_->hideListFailed() && !local) co_return refuse(std::string(SendRules::hideListUnreadableSentence));

  // A copy, since the section found above may be gone from the list by the time the proposal
  // arrives.
  const std::string name = section->name;
  // From here the typed text is part of the chat, so later failures report a notice and do not
  // hand it back to the composer.
  note("Working on your change to " + inQuotes(name) +
           ". I’ll show you exactly what would change, and nothing is saved until you approve it.",
       text);
  setKbProgress("Reading your instruction and the pages in " + inQuotes(name) + " it may change…");
  setKbDetail("Using " + model + ", " + (local ? "running on this computer" : "a cloud service") +
              ". You will see exactly what would change, and nothing is saved until you approve it.");

  // The engine gets a conversation holding just the typed instruction, so the rest of the chat is
  // not part of what it works from. The chat's sensitivity is carried over so that a Private chat
  // is still treated as one.
  Conversation instruction = Conversation::started(false, false);
  instruction.sensitivity = chat->sensitivity;
  instruction.messages = {ChatMessage{Role::user, text, {}, {}}};
  KBUpdateLimits limits;
  // Set for typed commands; a save from a chat in runSaveJob passes the default limits.
  limits.allowRewrite = true;
  // The work runs off the main thread, so it captures copies and shared pointers and never this.
  // The selector and the privacy rules are fetched while the capture is built, still on the main
  // thread.
  auto proposing = onPool([store = kb->second, selector = selector(sectionID), provider, model, limits,
                           privacy = libraryPrivacy(), local, instruction, stop] {
    // The folder names of the section's template; the set stays empty for a section without one.
    std::set<std::string> folders;
    if (const auto starter = store->sectionTemplate())
      for (const auto& folder : starter->folders) folders.insert(folder.name);
    KBUpdateEngine engine{provider, model, selector, limits, folders, privacy, PIIPolicy::redact,
                          local ? std::optional<std::string>("none") : std::nullopt, std::nullopt, true, true};
    return engine.propose(instruction, *store, stop);
  });
  auto proposed = co_await proposing;
  // Cancelled by the user: silent, whatever the model call did.
  if (!self || stop.stop_requested()) co_return;
  if (!proposed) {
    context_.report(libraryJobError(proposed.error(), *provider));
    setKbJob(KBJobState::idle());
    co_return;
  }
  // A proposal with rejected changes alone still opens the review, so the user can see them; only
  // one with neither ends here.
  if (proposed.value().changes.empty() && proposed.value().rejected.empty()) {
    context_.report("Orvik couldn’t turn that into a change. Try saying exactly what the Library should say.",
                    NoticeContext::info());
    setKbJob(KBJobState::idle());
    co_return;
  }
  // A review made from a Private chat stays Private, so its revisions stay local too.
  setKbJob(KBJobState::review(KBReview{Uuid::random(), "Your change to " + inQuotes(name),
                                       {WikiProposal{sectionID, name, std::move(proposed.value())}}, true, isPrivate,
                                       libraryRecipients(*provider)}));
}

void LibraryState::note(const std::string& reply, const std::string& userText) {
  if (!host_) return;
  host_->editSelectedChat([&](Conversation& chat) {
    // Must come before the messages are added: an empty chat takes its title from at most the
    // first 48 characters typed, while a chat with messages keeps the title it has.
    if (chat.messages.empty()) chat.title = Text::prefixCharacters(userText, 48);
    chat.messages.push_back(ChatMessage{Role::user, userText, {}, {}});
    chat.messages.push_back(ChatMessage{Role::assistant, reply, {}, {}});
  });
}

// Runs the deletion check and answers in the chat. With no refusal, prepareWikiDeletion has
// already put up the question, and the reply says that nothing is deleted yet.
QCoro::Task<> LibraryState::noteDeletionCheck(Uuid sectionID, std::string name, std::string text) {
  QPointer<LibraryState> self(this);
  const auto selected = [this] { return host_ ? host_->selectedChatID() : std::nullopt; };
  // Remembered before the wait, to be compared with the chat selected once the check is done.
  const std::optional<Uuid> chat = selected();
  QCoro::Task<std::optional<std::string>> checking = prepareWikiDeletion(sectionID);
  const std::optional<std::string> refusal = co_await checking;
  if (!self) co_return;
  const std::string reply =
      refusal ? *refusal : "To delete " + inQuotes(name) + " I need you to confirm. Nothing has been deleted yet.";
  // Noted in the chat the command was typed in; another chat selected meanwhile gets nothing.
  if (selected() == chat) note(reply, text);
}

// Checks whether the section's folder may be deleted and, if so, sets the pending question. The
// result is the sentence that refuses it, or none when the question now stands; it is also none
// when this object went away during the check.
QCoro::Task<std::optional<std::string>> LibraryState::prepareWikiDeletion(Uuid id) {
  QPointer<LibraryState> self(this);
  const auto section = std::find_if(workspaces().begin(), workspaces().end(), [&](const Workspace& w) { return w.id == id; });
  const auto folder = scopedURLs().find(id);
  if (section == workspaces().end() || folder == scopedURLs().end())
    co_return std::string("I couldn’t find that section’s folder.");
  const std::string name = section->name;
  // The walk may meet up to thousands of files: never on the GUI thread.
  auto checking = onPool([name, folder = folder->second, home = homeFolder()] {
    return SectionFolders::checkDeletion(name, folder, SectionFolders::broadFolders(home, userDirsText(home)));
  });
  auto checked = co_await checking;
  if (!self) co_return std::nullopt;
  // Two kinds of no: here the check itself failed with an error, on the next line it ran and
  // refused with a sentence.
  if (!checked) co_return checked.error().sentence();
  if (auto* refusal = std::get_if<std::string>(&checked.value())) co_return *refusal;
  const auto& found = std::get<SectionFolders::Deletable>(checked.value());
  // The section may have been closed during the walk, so its folder is looked up afresh. The path
  // found now goes into the question, and confirmWikiDeletion compares against it.
  const auto still = scopedURLs().find(id);
  if (still == scopedURLs().end()) co_return std::string("I couldn’t find that section’s folder.");
  setPendingWikiDeletion(WikiDeletion{id, name, still->second.string(), found.pageCount, found.holdsObsidian});
  co_return std::nullopt;
}

// Moves the folder to the Trash once the user has agreed, and takes the section out of the Library
// only if that worked.
QCoro::Task<> LibraryState::confirmWikiDeletion(WikiDeletion request) {
  QPointer<LibraryState> self(this);
  // The question is cleared before anything else, so it does not stay up while the folder is
  // moved.
  setPendingWikiDeletion(std::nullopt);
  const auto folder = scopedURLs().find(request.workspaceID);
  if (folder == scopedURLs().end()) co_return;
  const std::string failure = "Couldn’t move the " + inQuotes(request.name) + " folder to the Trash: ";
  // Checked again now: files may have come into the folder while the question stood.
  auto moving = onPool(&writes_, [name = request.name, path = folder->second, asked = request.folderPath,
                                         home = homeFolder()]() -> std::optional<std::string> {
    // asked is the path the user was shown and path is where the section is at confirmation; if
    // they differ, a folder the user never agreed to would be moved.
    if (path.string() != asked) return "The folder is no longer where the section was.";
    const auto checked = SectionFolders::checkDeletion(name, path, SectionFolders::broadFolders(home, userDirsText(home)));
    if (const auto* refusal = std::get_if<std::string>(&checked)) return *refusal;
    QFile trash(QString::fromStdString(path.string()));
    if (!trash.moveToTrash()) return trash.errorString().toStdString();
    return std::nullopt;
  });
  auto moved = co_await moving;
  if (!self) co_return;
  if (!moved) co_return context_.report(failure + moved.error().sentence());
  // A value here is the reason the folder was not moved; an empty optional means success. The line
  // above covers an error thrown by the work itself.
  if (moved.value()) co_return context_.report(failure + *moved.value());
  // Only reached after the move, so a failed deletion leaves the section in the list.
  removeWorkspace(request.workspaceID);
  context_.report("Moved the " + inQuotes(request.name) +
                      " section to the Trash. To get it back, open the Trash, choose Put Back, then Add a section "
                      "and pick that folder.",
                  NoticeContext::library());
}

}  // namespace orvik
