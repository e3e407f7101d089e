// "Save to Library": the one Library job that turns a chat into proposed page changes for review, the
// writing of the reviewed changes with their undo, the Library's model, and the page selectors that match
// a chat's words to pages.
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <set>

#include "LibraryState.hpp"
#include "Base/SettingForms.hpp"
#include "Guard/LedgerEntry.hpp"
#include "Library/LibraryTexts.hpp"
#include "Models/ContextAdvice.hpp"
#include "Models/ModelChoice.hpp"
#include "Models/ProviderError.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Retrieval/PageRevisionError.hpp"
#include "Retrieval/PageRevisor.hpp"
#include "Retrieval/PartialSaveError.hpp"
#include "Library/ReviewTexts.hpp"
#include "Retrieval/WikiRouter.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

constexpr std::size_t kDigestBudget = 20000;

std::string noKeySentence(ProviderKind kind) {
  return "Add your " + std::string(displayName(kind)) + " API key in Settings, or choose a different model for the Library.";
}
constexpr std::string_view kNoModelSentence = "Choose a model for the Library in Settings → Library.";
constexpr std::string_view kPrivateSentence =
    "This conversation is Private, so the Library update needs a local model. Choose one in Settings → Library.";
constexpr std::string_view kUnusableSentence =
    "The model’s answer couldn’t be understood. Try again, or choose a more capable model.";
constexpr std::string_view kNothingFoundSentence =
    "Orvik couldn’t find anything specific to save. Try telling it what to remember, for example: “Remember that …”, "
    "then save again.";

}  // namespace

// What a save works with, fixed when it starts.
struct LibraryState::SaveInputs {
  // Replaced in runSaveJob by a fresh copy of the chat after its documents were digested.
  Conversation conversation;
  std::shared_ptr<LLMProvider> provider;
  std::string model;
  // "none" for a local model; left unset for a cloud one.
  std::optional<std::string> effort;
  std::shared_ptr<const OutboundPrivacy> privacy;
  // One open section with what a proposal for it needs. The shared pointers keep the store and the
  // selector alive while a job uses them, even if the section is closed meanwhile.
  struct Section {
    WikiScope scope;
    std::shared_ptr<KnowledgeBase> kb;
    std::shared_ptr<HybridPageSelector> selector;
  };
  std::vector<Section> sections;
  std::vector<std::string> recipients;  // who receives the conversation; empty for a local model
};

// The name stored for the current provider wins, even an empty one. Without a stored name, a local
// server gives the first model it has installed, one cloud provider has a built-in default, and
// the others give an empty string, which callers refuse with kNoModelSentence.
std::string LibraryState::currentKBModel() const {
  const std::string raw(rawValue(kbProviderKind_));
  if (const auto stored = kbModelNames_.find(raw); stored != kbModelNames_.end()) return stored->second;
  switch (kbProviderKind_) {
    case ProviderKind::ollama: {
      const std::vector<std::string> installed = host_ ? host_->localModels() : std::vector<std::string>{};
      return installed.empty() ? std::string() : installed.front();
    }
    case ProviderKind::anthropic: return "claude-sonnet-5-5";
    default: return {};
  }
}

void LibraryState::setKBProvider(ProviderKind kind) {
  setKbProviderKind(kind);
  context_.writeSetting([&](SettingsStore& settings) { SettingForm::Provider::write(settings, "kbProvider", kind); });
}

// Changes the entry of the current provider and leaves the others, so switching back to a provider
// finds its earlier model again.
void LibraryState::setKBModel(const std::string& name) {
  auto names = kbModelNames_;
  names[std::string(rawValue(kbProviderKind_))] = name;
  setKbModelNames(std::move(names));
  // Writes the member, so it has to follow setKbModelNames above.
  context_.writeSetting(
      [&](SettingsStore& settings) { SettingForm::StringMap::write(settings, "kbModels", kbModelNames_); });
}

// The provider kind is fixed at the call, while the model name is asked for through the callback.
// The callback may run after this object is gone and then gives an empty name.
QCoro::Task<LibraryHost::ModelChoice> LibraryState::libraryModel() {
  if (!host_) co_return LibraryHost::ModelChoice{};
  QPointer<LibraryState> self(this);
  QCoro::Task<LibraryHost::ModelChoice> making =
      host_->provider(kbProviderKind_, [self] { return self ? self->currentKBModel() : std::string(); });
  co_return co_await making;
}

std::vector<std::string> LibraryState::libraryRecipients(const LLMProvider& provider) const {
  // A local model sends the conversation to nobody, so the list is empty and the review shows no
  // cloud note.
  if (provider.isLocal()) return {};
  return Recipients::names(rawValue(kbProviderKind_), provider.displayName());
}

// Rewrites one page body to an instruction and returns either the new body or a sentence saying
// why there is none. Nothing is saved here; KBReviewView decides what becomes of the text.
QCoro::Task<PageRevisionResult> LibraryState::revisePage(std::string title, std::string body, std::string instruction,
                                                     bool isPrivate) {
  QPointer<LibraryState> self(this);
  QCoro::Task<LibraryHost::ModelChoice> making = libraryModel();
  auto [provider, model] = co_await making;
  if (!self || !host_) co_return PageRevisionResult{std::nullopt, std::string(kNoModelSentence)};
  if (!provider) co_return PageRevisionResult{std::nullopt, noKeySentence(kbProviderKind_)};
  if (model.empty()) co_return PageRevisionResult{std::nullopt, std::string(kNoModelSentence)};
  const bool local = provider->isLocal();
  if (host_->hideListFailed() && !local) {
    context_.report(std::string(SendRules::hideListUnreadableSentence));
    co_return PageRevisionResult{std::nullopt, std::string(SendRules::hideListUnreadableSentence)};
  }
  // A local model gets the effort "none"; a cloud model gets no setting at all.
  PageRevisor revisor{provider, model, libraryPrivacy(), local ? std::optional<std::string>("none") : std::nullopt};
  auto revising = onPool([revisor, title = std::move(title), body = std::move(body),
                          instruction = std::move(instruction), isPrivate] {
    return revisor.revise(title, body, instruction, isPrivate);
  });
  auto revised = co_await revising;
  // An empty result, as there is no Library left to word a failure; the view checks for itself
  // whether it still exists.
  if (!self) co_return PageRevisionResult{};
  if (revised) co_return PageRevisionResult{std::move(revised.value()), {}};
  // A PageRevisionError brings its own sentence; libraryJobError words the rest.
  if (revised.error().is<PageRevisionError>()) co_return PageRevisionResult{std::nullopt, revised.error().sentence()};
  co_return PageRevisionResult{std::nullopt, libraryJobError(revised.error(), *provider)};
}

void LibraryState::compactAllHistory() {
  context_.report("Converting page history…", NoticeContext::info());
  std::vector<std::shared_ptr<KnowledgeBase>> stores;
  // Copies the shared pointers, so a section closed during the conversion keeps its store until
  // the work is done.
  for (const auto& [id, kb] : kbs()) stores.push_back(kb);
  compactHistories(std::move(stores));
}

QCoro::Task<> LibraryState::compactHistories(std::vector<std::shared_ptr<KnowledgeBase>> stores) {
  QPointer<LibraryState> self(this);
  // On the Library's write queue, so that no save or undo writes a page while its history is rewritten.
  auto converting = onPool(&writes_, [stores = std::move(stores)] {
    std::size_t total = 0;
    for (const auto& kb : stores) {
      // Each store reports its own count through this variable and the counts are added up: stores
      // converting 3 and 4 entries give 7. If one throws, the loop ends and the user sees the
      // error without a count.
      int converted = 0;
      kb->compactAllHistory(converted);
      total += static_cast<std::size_t>(converted);
    }
    return total;
  });
  auto converted = co_await converting;
  if (!self) co_return;
  if (converted) context_.report(ReviewTexts::historyConverted(converted.value()), NoticeContext::info());
  else context_.report("Couldn’t convert page history: " + converted.error().sentence());
}

std::shared_ptr<const OutboundPrivacy> LibraryState::libraryPrivacy() const {
  return host_ ? host_->libraryPrivacy() : nullptr;
}

// The one rule for whether Save does something. It needs an idle job and at least one open
// section; then the feed reader asks for an open article, and a chat must have messages, not be
// streaming and not be incognito.
bool LibraryState::canSaveToKnowledgeBase() const {
  if (!host_ || !kbJob_.isIdle() || kbs().empty()) return false;
  // The feed reader saves its article; nothing there may start a save of a chat the user cannot see.
  if (host_->onFeedReader()) return around_.articleOpen && around_.articleOpen();
  const Conversation* chat = host_->selectedChat();
  return chat && !chat->messages.empty() && !host_->isStreaming(chat->id) && !chat->isIncognito.value_or(false);
}

void LibraryState::saveToKnowledgeBase() {
  // Asked again here, so a call made while a job runs or without a chat does nothing. It also
  // guarantees that the selected chat used below exists.
  if (!canSaveToKnowledgeBase()) return;
  if (host_->onFeedReader()) {
    if (around_.saveArticle) around_.saveArticle();
    return;
  }
  context_.clearChatNotices();
  // The job counts as running from here, so a second Save meanwhile does nothing.
  setKbJob(KBJobState::working());
  // Set after the job became working: setKbJob resets both flags for an idle job and leaves them
  // alone for a working one. While this flag is set, a finished review does not raise the sheet by
  // itself.
  setKbInBackground(true);
  setKbSheetVisible(false);
  // The chat is copied into the coroutine, which keeps working on it when the user opens another
  // chat.
  startSave(*host_->selectedChat());
}

// Prepares a save: reads the provider and model, refuses what cannot be run, gathers the open
// sections into SaveInputs and hands them to runSaveJob. It waits for that job, so the chat counts
// as in use until the very end.
QCoro::Task<> LibraryState::startSave(Conversation chat) {
  QPointer<LibraryState> self(this);
  jobChats_.insert(chat.id);
  // Runs on every way out, whether refused, cancelled, failed or done, so the chat does not stay
  // marked as in use. The find relies on the entry inserted just above.
  const auto ended = qScopeGuard([self, id = chat.id] {
    if (!self) return;
    self->jobChats_.erase(self->jobChats_.find(id));
    emit self->doneWithChat(id);
  });
  const std::stop_token stop = kbTask_.restart();
  auto inputs = std::make_shared<SaveInputs>();
  QCoro::Task<LibraryHost::ModelChoice> making = libraryModel();
  LibraryHost::ModelChoice chosen = co_await making;
  // After a cancel the job is already idle, and another may have started since, so this returns
  // without touching the job state.
  if (!self || stop.stop_requested() || !host_) co_return;
  inputs->provider = std::move(chosen.provider);
  inputs->model = std::move(chosen.model);
  const auto refuse = [&](std::string sentence) {
    context_.report(std::move(sentence));
    setKbJob(KBJobState::idle());
  };
  if (!inputs->provider) co_return refuse(noKeySentence(kbProviderKind_));
  if (inputs->model.empty()) co_return refuse(std::string(kNoModelSentence));
  const bool local = inputs->provider->isLocal();
  if (host_->hideListFailed() && !local) co_return refuse(std::string(SendRules::hideListUnreadableSentence));

  inputs->conversation = std::move(chat);
  inputs->effort = local ? std::optional<std::string>("none") : std::nullopt;
  inputs->privacy = libraryPrivacy();
  for (const Workspace& workspace : workspaces()) {
    const auto kb = kbs().find(workspace.id);
    // Sections that are listed but have no open store are left out of the save.
    if (kb == kbs().end()) continue;
    // The scope carries the section's id as text, which the router answers with; runSaveJob parses
    // it back when it builds the proposals.
    inputs->sections.push_back({WikiScope{workspace.id.string(), workspace.name, workspace.effectiveDescription()},
                                kb->second, selector(workspace.id)});
  }
  if (inputs->sections.empty()) {
    setKbJob(KBJobState::idle());  // every section went away while the key was read
    co_return;
  }
  inputs->recipients = libraryRecipients(*inputs->provider);
  std::string recipients;
  // Joins the names in order, so A and B become "A, then B", and a single name stands alone.
  for (const auto& name : inputs->recipients) recipients += (recipients.empty() ? "" : ", then ") + name;
  setKbDetail(LibraryTexts::saveDetail(inputs->model, local, recipients));
  setKbProgress(LibraryTexts::saveStartProgress(inputs->sections.size()));
  QCoro::Task<> running = runSaveJob(std::move(inputs), stop);
  co_await running;
}

// Does the save in steps: a local model digests long documents first, the router picks sections
// when there are several, and each picked section gets its own proposal. The result is one review,
// or a notice that nothing was found. After each wait it checks for a cancel before changing any
// state.
QCoro::Task<> LibraryState::runSaveJob(std::shared_ptr<SaveInputs> in, std::stop_token stop) {
  QPointer<LibraryState> self(this);
  const std::size_t count = in->sections.size();
  // Any failure ends the job with its sentence; what was proposed so far is dropped.
  const auto fail = [&](const JobError& error) {
    context_.report(libraryJobError(error, *in->provider));
    setKbJob(KBJobState::idle());
  };

  if (in->provider->isLocal() && host_) {
    // Each step of the digests shows as the job's progress line.
    const auto progress = [self](const std::string& line) {
      // The digest may report a step after the Library is gone, so the line is dropped then.
      if (self) self->setKbProgress(line);
    };
    // settled turns what the digest throws into a result, so a failure ends the job through fail
    // like the others.
    auto digesting =
        settled(host_->digestDocuments(in->conversation.id, in->provider, in->model, kDigestBudget, progress, stop));
    auto digested = co_await digesting;
    if (!self || stop.stop_requested() || !host_) co_return;
    if (!digested) co_return fail(digested.error());
    // The chat is read again to pick up what the digests changed; if it is no longer loaded, the
    // copy from the start is used.
    if (auto fresh = host_->chat(in->conversation.id)) in->conversation = std::move(*fresh);
  }

  // Points into in->sections, which is not changed from here on and which in keeps alive.
  std::vector<const SaveInputs::Section*> chosen;
  std::optional<std::string> routingNotice;
  bool insist = true;
  // With a single section there is nothing to choose, so the model is not asked.
  if (count == 1) {
    chosen.push_back(&in->sections.front());
  } else {
    std::vector<WikiScope> scopes;
    for (const auto& section : in->sections) scopes.push_back(section.scope);
    WikiRouter router{in->provider, in->model, in->privacy, PIIPolicy::redact, in->effort, true};
    auto routing = onPool([router, conversation = in->conversation, scopes, stop] {
      return router.route(conversation, scopes, stop);
    });
    auto routed = co_await routing;
    if (!self || stop.stop_requested()) co_return;
    if (!routed) co_return fail(routed.error());
    // Goes through the sections rather than the router's answer, so the chosen ones keep the order
    // of the list and an id that matches no section is ignored.
    for (const auto& section : in->sections)
      if (std::find(routed.value().ids.begin(), routed.value().ids.end(), section.scope.id) != routed.value().ids.end())
        chosen.push_back(&section);
    if (routed.value().usedFallback) {
      routingNotice = "Couldn’t tell which section this belongs in, so each one was checked.";
      // When every section is checked only because the choice failed, the engine is not told to
      // insist on finding something in each of them.
      insist = false;
    }
  }

  // Starts the proposal for one section on the pool. The section is copied and in is shared, so
  // the work has all it needs even if this coroutine ends before it does.
  const auto propose = [&](const SaveInputs::Section& section, std::optional<WikiScope> scope, bool insisting) {
    return onPool([section, scope, insisting, in, stop] {
      std::set<std::string> folders;
      if (const auto starter = section.kb->sectionTemplate())
        for (const auto& folder : starter->folders) folders.insert(folder.name);
      KBUpdateEngine engine{in->provider, in->model, section.selector, KBUpdateLimits{}, folders, in->privacy,
                            PIIPolicy::redact, in->effort, scope, insisting, false};
      return engine.propose(in->conversation, *section.kb, stop);
    });
  };

  std::vector<WikiProposal> groups;
  // One section after another, so the progress line names the section being read and a cancel
  // stops before the next one starts.
  for (const SaveInputs::Section* section : chosen) {
    if (stop.stop_requested()) co_return;
    setKbProgress(LibraryTexts::saveSectionProgress(count, section->scope.name));
    // count is the number of open sections, not of chosen ones. With three open and one chosen the
    // engine still gets the scope; with one open section it gets none.
    auto proposing = propose(*section, count >= 2 ? std::optional<WikiScope>(section->scope) : std::nullopt, insist);
    auto proposed = co_await proposing;
    if (!self || stop.stop_requested()) co_return;
    if (!proposed) co_return fail(proposed.error());
    // Sections with neither changes nor rejected changes get no group in the review.
    if (!proposed.value().changes.empty() || !proposed.value().rejected.empty())
      groups.push_back({*Uuid::parse(section->scope.id), section->scope.name, std::move(proposed.value())});
  }

  // One more try, asking more directly, for the first section the conversation was sorted into.
  if (groups.empty() && !chosen.empty()) {
    setKbProgress("Nothing specific came up, so Orvik is looking once more, this time asking more directly what is "
                  "worth keeping…");
    const SaveInputs::Section& first = *chosen.front();
    // Asks without a scope and insisting, whatever the first round used.
    auto proposing = propose(first, std::nullopt, true);
    auto proposed = co_await proposing;
    if (!self || stop.stop_requested()) co_return;
    if (!proposed) co_return fail(proposed.error());
    if (!proposed.value().changes.empty() || !proposed.value().rejected.empty())
      groups.push_back({*Uuid::parse(first.scope.id), first.scope.name, std::move(proposed.value())});
  }

  if (groups.empty()) {
    context_.report(std::string(kNothingFoundSentence), NoticeContext::info());
    setKbJob(KBJobState::idle());
    co_return;
  }
  // Held back until here, so it appears only along with a review and not on top of a failure.
  if (routingNotice) context_.report(*routingNotice, NoticeContext::info());
  setKbJob(KBJobState::review(KBReview{Uuid::random(), in->conversation.title, std::move(groups), false,
                                       in->conversation.sensitivity == Sensitivity::sensitive, in->recipients}));
}

// Words a failed job for the user. The two update errors with their own sentence are tested first,
// because the general test for update errors after them would otherwise take them as well.
std::string LibraryState::libraryJobError(const JobError& error, const LLMProvider& provider) const {
  const bool update = error.is<KBUpdateError>();
  if (update && error.is<KBUpdateError>([](const KBUpdateError& e) {
        return e.kind() == KBUpdateError::Case::sensitiveConversationRequiresLocalModel;
      }))
    return std::string(kPrivateSentence);
  if (update && error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == KBUpdateError::Case::hideListUnreadable; }))
    return std::string(SendRules::hideListUnreadableSentence);
  if (update) return std::string(kUnusableSentence);
  // Names the model set for the Library now, since the advice is about its limit.
  if (error.is<ProviderError>([](const ProviderError& e) { return e.kind() == ProviderError::Case::promptTooLong; }))
    return ContextAdvice::saveTooLarge(currentKBModel());
  return friendlyError(error.exception(), provider, "this model", false);
}

void LibraryState::cancelKBJob() {
  // Stopped before the job turns idle: the running coroutine sees the stop after its next wait and
  // returns silently, even when a new job has started by then.
  kbTask_.stop();
  setKbJob(KBJobState::idle());
}

// Closes the review at once and writes the accepted changes behind it. The review is taken by
// value because setting the job to idle replaces the state that held the one shown.
void LibraryState::applyKBReview(KBReview review, std::unordered_set<ChangeKey> accepting) {
  setKbJob(KBJobState::idle());
  if (accepting.empty()) return;
  applyReview(std::move(review), std::move(accepting));
}

// Writes the accepted changes on the write queue, keeps the record for undo and tells the user
// what was saved, in part or in full.
QCoro::Task<> LibraryState::applyReview(KBReview review, std::unordered_set<ChangeKey> accepting) {
  QPointer<LibraryState> self(this);
  std::vector<KBUpdateEngine::SectionSave> groups;
  for (const WikiProposal& group : review.groups) {
    const auto kb = kbs().find(group.workspaceID);
    if (kb == kbs().end()) continue;  // the section went away while its review was open
    std::set<PageID> accepted;
    // The key joins section and page, so the same page id in two sections is accepted separately.
    // A section without an accepted page is not written at all.
    for (const PageChange& change : group.proposal.changes)
      if (accepting.contains(ChangeKey{group.workspaceID, change.pageID})) accepted.insert(change.pageID);
    if (!accepted.empty()) groups.push_back({group.workspaceID, kb->second, group.proposal, std::move(accepted)});
  }
  if (groups.empty()) co_return;
  // Numbered when the save starts, so the check further down can tell an older save from a newer
  // one whatever order they end in.
  const std::uint64_t serial = ++nextSaveSerial_;

  // Written one section after another, after any Library write still running; all or nothing across a
  // crash, through each section's journal.
  struct Outcome {
    std::vector<WikiApplied> written;
    std::optional<std::string> failure;
  };
  auto writing = onPool(&writes_, [groups = std::move(groups)] {
    KBUpdateEngine::SaveResult result = KBUpdateEngine::applyAll(groups);
    Outcome outcome;
    // Sections written before a failure are kept in the outcome too, so they can be named and
    // undone.
    for (auto& [section, changes] : result.written) outcome.written.push_back({section, std::move(changes)});
    if (result.failure) {
      try {
        // The failure comes as a stored exception, and throwing it again is the way to tell its
        // type.
        std::rethrow_exception(result.failure);
      } catch (const PartialSaveError& partial) {
        // Some pages of that section stayed written: they are named and can still be undone.
        outcome.failure = partial.cause();
      } catch (...) {
        outcome.failure = JobError(std::current_exception()).sentence();
      }
    }
    return outcome;
  });
  auto written = co_await writing;
  if (!self) co_return;
  // This failure is one of the queued work as a whole, so no section counts as written.
  Outcome outcome = written ? std::move(written.value()) : Outcome{{}, written.error().sentence()};

  std::vector<std::pair<std::string, std::size_t>> parts;
  for (const WikiApplied& applied : outcome.written) {
    if (applied.changes.empty()) continue;
    const auto named = std::find_if(workspaces().begin(), workspaces().end(),
                                    [&](const Workspace& w) { return w.id == applied.workspaceID; });
    // A section removed during the write has no name left to look up and appears as "Library".
    parts.emplace_back(named == workspaces().end() ? "Library" : named->name, applied.changes.size());
  }
  std::erase_if(outcome.written, [](const WikiApplied& applied) { return applied.changes.empty(); });
  // The undo record belongs to the newest save that wrote something.
  if (!outcome.written.empty() && serial > appliedSerial_) {
    appliedSerial_ = serial;
    setLastApplied(outcome.written);
  }
  if (outcome.failure) context_.report(LibraryTexts::partialSaveError(*outcome.failure, parts));
  else context_.report(LibraryTexts::savedNotice(parts), NoticeContext::library());
  // Refreshed after a failure as well, since some pages may have been written.
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

// Has the engine finish or put back saves that a crash cut short, then reports them. It uses the
// write queue, so no other Library write runs at the same time.
QCoro::Task<> LibraryState::settleInterruptedSaves() {
  QPointer<LibraryState> self(this);
  std::vector<std::pair<Uuid, std::shared_ptr<KnowledgeBase>>> open(kbs().begin(), kbs().end());
  // Sections that are listed but not open now; the engine is told of them because their part of a
  // save cannot be settled here.
  std::set<Uuid> away;
  for (const Workspace& workspace : workspaces())
    if (!kbs().contains(workspace.id)) away.insert(workspace.id);
  auto settling = onPool(&writes_, [open = std::move(open), away = std::move(away)] {
    return KBUpdateEngine::settleInterruptedSaves(open, away);
  });
  auto settled = co_await settling;
  if (!self || !settled || settled.value().empty()) co_return;
  reportInterruptedSaves(settled.value());
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

// Results come per section, but the user gets one notice per save, so they are first grouped by
// the save's id.
void LibraryState::reportInterruptedSaves(const std::vector<std::pair<Uuid, InterruptedSave>>& found) {
  std::vector<Uuid> saves;
  for (const auto& [section, outcome] : found)
    if (std::find(saves.begin(), saves.end(), outcome.save) == saves.end()) saves.push_back(outcome.save);
  for (const Uuid& save : saves) {
    LibraryTexts::InterruptedSaveReport report;
    std::vector<WikiApplied> written;
    // In list order, as the save wrote them.
    for (const Workspace& workspace : workspaces()) {
      for (const auto& [section, outcome] : found) {
        if (section != workspace.id || outcome.save != save) continue;
        if (!outcome.written.empty()) written.push_back({section, outcome.written});
        report.finished = outcome.outcome == InterruptedSave::Outcome::finished;
        if (report.finished) report.saved.emplace_back(workspace.name, outcome.pages);
        report.putBack += outcome.putBack;
        // Pages still written count as left only when the save was not finished: 2 in one section
        // and 1 in another make 3.
        report.left += report.finished ? 0 : outcome.written.size();
        // The first failure in list order is the one told.
        if (outcome.failure && report.failure.empty()) report.failure = *outcome.failure;
      }
    }
    if (!written.empty()) {
      // Takes a new serial so that an older save still running cannot replace this record. With
      // several interrupted saves, the last one that wrote something can be undone.
      appliedSerial_ = ++nextSaveSerial_;
      setLastApplied(std::move(written));
    }
    if (report.finished) context_.report(LibraryTexts::interruptedSaveNotice(report), NoticeContext::library());
    else context_.report(LibraryTexts::interruptedSaveNotice(report));
  }
}

void LibraryState::undoLastSave() {
  if (!lastApplied_) return;
  // The record is copied into the coroutine along with its serial, so a newer save may replace
  // lastApplied_ while the undo runs.
  undoSave(*lastApplied_, appliedSerial_);
}

// Undoes the sections of one save in the order of its record and stops at the first failure. The
// record then keeps what was not undone, so that the user can try again.
QCoro::Task<> LibraryState::undoSave(std::vector<WikiApplied> applied, std::uint64_t serial) {
  QPointer<LibraryState> self(this);
  std::vector<std::pair<std::shared_ptr<KnowledgeBase>, WikiApplied>> work;
  for (const WikiApplied& record : applied) {
    const auto kb = kbs().find(record.workspaceID);
    // Sections without an open store are passed over here; after a failure they stay in the
    // record.
    if (kb != kbs().end()) work.emplace_back(kb->second, record);
  }
  struct Outcome {
    std::size_t undone = 0;  // records fully undone, in order
    std::optional<std::string> failure;
  };
  auto undoing = onPool(&writes_, [work = std::move(work)] {
    Outcome outcome;
    for (const auto& [kb, record] : work) {
      try {
        kb->undo(record.changes);
        // Counted only after undo returned, so the section that failed is not among the undone.
        ++outcome.undone;
      } catch (...) {
        outcome.failure = JobError(std::current_exception()).sentence();
        break;
      }
    }
    return outcome;
  });
  auto undone = co_await undoing;
  if (!self) co_return;
  Outcome outcome = undone ? std::move(undone.value()) : Outcome{0, undone.error().sentence()};
  // A newer save owns the record now: this undo leaves it alone.
  const bool stillOurs = serial == appliedSerial_ && lastApplied_.has_value();
  if (outcome.failure) {
    if (stillOurs) {
      // The sections undone before the failure leave the record; the rest can be tried again.
      std::vector<WikiApplied> left;
      std::size_t seen = 0;
      for (const WikiApplied& record : applied) {
        const bool open = kbs().contains(record.workspaceID);
        // undone counts open sections only. With three open records and undone at 1, the first is
        // dropped and the other two stay.
        if (open && seen++ < outcome.undone) continue;
        left.push_back(record);
      }
      setLastApplied(left.empty() ? std::nullopt : std::optional(std::move(left)));
    }
    context_.report("Couldn’t undo: " + *outcome.failure);
  } else {
    if (stillOurs) setLastApplied(std::nullopt);
    context_.report("Undid the last save. The undone text is kept in each page’s history.", NoticeContext::library());
  }
  // The reader shows what the undo wrote back.
  QCoro::Task<> reloading = loadSelectedPage();
  co_await reloading;
  if (!self) co_return;
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

// Drops what the Library holds for a section that is going away: its page selector and, if the
// last save wrote to it, the undo record.
void LibraryState::forgetSection(const Uuid& id) {
  auto selectors = pageSelectors_;
  selectors.erase(id);
  setPageSelectors(std::move(selectors));
  // The last save can no longer be undone whole once a section it wrote is gone.
  if (lastApplied_ && std::any_of(lastApplied_->begin(), lastApplied_->end(),
                                  [&](const WikiApplied& applied) { return applied.workspaceID == id; }))
    setLastApplied(std::nullopt);
}

// The one place the job changes, and it keeps the sheet's flags in step. Idle brings them back to
// visible and not in the background, ready for the next job; a review raises the sheet unless its
// job runs in the background.
void LibraryState::setKbJob(KBJobState job) {
  kbJob_ = std::move(job);
  emit kbJobChanged();
  if (kbJob_.isIdle()) {
    setKbSheetVisible(true);
    setKbInBackground(false);
  } else if (kbJob_.reviewOrNull() != nullptr && !kbInBackground_) {
    setKbSheetVisible(true);
  }
}

void LibraryState::openReview(KBReview review, bool inFront) {
  // The flags are set first, because setKbJob reads the background flag. When inFront is false
  // they stay as they are and setKbJob decides whether the sheet shows.
  if (inFront) {
    setKbInBackground(false);
    setKbSheetVisible(true);
  }
  setKbJob(KBJobState::review(std::move(review)));
}

// Makes a section's selector on first use and returns the same one afterwards, until
// updatePageMatching or forgetSection drops it.
std::shared_ptr<HybridPageSelector> LibraryState::selector(const Uuid& id) {
  if (const auto found = pageSelectors_.find(id); found != pageSelectors_.end()) return found->second;
  const bool onDevice = host_ && host_->onDeviceEmbeddings();
  auto made = std::make_shared<HybridPageSelector>(ModelChoice::pageEmbedder(useNomicEmbeddings_, onDevice));
  auto selectors = pageSelectors_;
  selectors[id] = made;
  setPageSelectors(std::move(selectors));
  return made;
}

void LibraryState::updatePageMatching(const std::vector<std::string>& installed) {
  const auto matcher = ModelChoice::pageMatcher(installed, host_ && host_->onDeviceEmbeddings());
  // The same way of matching as before keeps the selectors already made.
  if (matcher.name == pageMatchingName_) return;
  setPageMatchingName(matcher.name);
  setUseNomicEmbeddings(matcher.usesLocalEmbeddings);
  // Cleared after the new setting is stored, so selectors made from now on use it. A job already
  // running keeps the selector it was given.
  setPageSelectors({});
}

// Lists the open sections in list order, each with its store and selector; one whose store is
// absent or null is left out.
std::vector<RetrievalSource> LibraryState::librarySources() {
  std::vector<RetrievalSource> sources;
  for (const auto& section : workspaces()) {
    const auto open = kbs().find(section.id);
    if (open == kbs().end() || !open->second) continue;
    sources.push_back(RetrievalSource{section.id.string(), section.name, open->second, selector(section.id)});
  }
  return sources;
}

}  // namespace orvik
