// The agent's tools against the app's chats, Library and to-dos.
#include "AgentToolbox.hpp"

#include <QCoroFuture>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>

#include "Agent/AgentError.hpp"
#include "Guard/PIIDetector.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/GatePrivacy.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The limits of a Library search for the model.
constexpr RetrievalLimits kSearchLimits{5, 14000, 5000, 3};
constexpr std::size_t kExcerptCharacters = 300;
// An attached document longer than this is given as its digest, when it has one.
constexpr std::size_t kDocumentCharacters = 20000;
constexpr std::size_t kTodoCharacters = 300;
// Proposals carry out an instruction, so they may rewrite a page.
constexpr KBUpdateLimits kProposeLimits{8, 40000, 5, 8000, 20000, 8000, 20000, 24000, true, 0.5};

std::string inCurlyQuotes(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

const std::string* toolArgument(const AgentArgs& args, const char* key) {
  const auto found = args.find(key);
  return found == args.end() ? nullptr : &found->second;
}

// Whether `text` has more than `count` characters, walking no more than `count` boundaries.
bool hasMoreCharactersThan(std::string_view text, std::size_t count) {
  return Text::prefixCharacters(text, count).size() < text.size();
}

// `text` without its first `count` characters.
std::string withoutFirstCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(Text::prefixCharacters(text, count).size()));
}

// The Library sections, longest name first, sections with names of one length in list order.
std::vector<Workspace> sectionsLongestNameFirst(std::vector<Workspace> sections) {
  std::stable_sort(sections.begin(), sections.end(), [](const Workspace& a, const Workspace& b) {
    return Text::characterCount(a.name) > Text::characterCount(b.name);
  });
  return sections;
}


// Rethrows a failure of work done on the pool as it was thrown.
template <class T>
T valueOrRethrow(JobResult<T> result) {
  if (!result) result.error().rethrow();
  return std::move(result).value();
}

}  // namespace

AgentToolError AgentToolbox::closedError() {
  return AgentToolError::failed("Orvik closed before this tool could finish.");
}

AgentToolbox::AgentToolbox(AgentHost& host, Uuid conversationID) : host_(&host), conversationID_(conversationID) {}

AgentHost& AgentToolbox::host() const {
  if (!host_) throw closedError();
  return *host_;
}

AgentObservation AgentToolbox::perform(const AgentCall& call, std::stop_token stop) {
  // Settles the waiting step exactly once: with the tool's outcome, or with a failure when the host's
  // thread drops the work unrun (the host went away), so the step loop is never left waiting.
  struct Outcome {
    std::promise<AgentObservation> promise;
    bool settled = false;
    void settle(std::exception_ptr error, AgentObservation value = {}) {
      if (settled) return;
      settled = true;
      if (error) promise.set_exception(std::move(error));
      else promise.set_value(std::move(value));
    }
    ~Outcome() { settle(std::make_exception_ptr(closedError())); }
  };
  auto outcome = std::make_shared<Outcome>();
  std::future<AgentObservation> result = outcome->promise.get_future();
  QPointer<AgentHost> target = host_;
  if (!target) throw closedError();
  // Waiting on the host's own thread would wait for ever; the step loop runs on another one.
  if (QThread::currentThread() == target->thread())
    throw AgentToolError::failed("The tool was called on the app's own thread, so it did not run.");
  QMetaObject::invokeMethod(
      target.data(),
      // The only owner of `outcome` is this work: dropped unrun, it settles the wait with a failure.
      [this, call, stop, outcome = std::move(outcome)]() mutable {
        [](AgentToolbox* self, AgentCall call, std::stop_token stop, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
          try {
            AgentObservation observation = co_await self->performOnMain(std::move(call), stop);
            outcome->settle(nullptr, std::move(observation));
          } catch (...) {
            outcome->settle(std::current_exception());
          }
        }(this, std::move(call), stop, std::move(outcome));
      },
      Qt::QueuedConnection);
  return result.get();
}

QCoro::Task<AgentObservation> AgentToolbox::performOnMain(AgentCall call, std::stop_token stop) {
  switch (call.tool) {
    case AgentTool::searchWikis: co_return co_await searchWikis(std::move(call.args), stop);
    case AgentTool::readPage: co_return co_await readPage(std::move(call.args));
    case AgentTool::readDocument: co_return readDocument(call.args);
    case AgentTool::listTodos: co_return listTodos();
    case AgentTool::addTodo: co_return co_await addTodo(std::move(call.args));
    case AgentTool::draftEmail: co_return co_await draftEmail(std::move(call.args));
    case AgentTool::proposeWikiChange: co_return co_await proposeWikiChange(std::move(call.args), stop);
  }
  throw AgentToolError::badArguments("Unknown tool.");
}

QCoro::Task<AgentObservation> AgentToolbox::searchWikis(AgentArgs args, std::stop_token stop) {
  const std::string* query = toolArgument(args, "query");
  if (!query || Text::trimWhitespace(*query).empty()) throw AgentToolError::badArguments("search_wikis needs a query.");
  auto searching = onPool([sources = host().librarySources(), query = *query, stop] {
    return KnowledgeRetriever(kSearchLimits).retrieve({ChatMessage{Role::user, query, {}, {}}}, sources, stop);
  });
  const RetrievedContext context = valueOrRethrow(co_await searching);
  if (context.isEmpty()) co_return AgentObservation{"No pages matched."};
  std::string lines;
  for (const RetrievedPage& page : context.pages) {
    if (!lines.empty()) lines += '\n';
    std::string excerpt = Text::prefixCharacters(page.excerpt, kExcerptCharacters);
    std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
    lines += page.wikiName + "/" + page.pageID.path() + " \u2014 " + page.title + ": " + excerpt;
  }
  co_return AgentObservation{std::move(lines)};
}

QCoro::Task<AgentObservation> AgentToolbox::readPage(AgentArgs args) {
  const std::string* page = toolArgument(args, "page");
  if (!page) throw AgentToolError::badArguments("read_page needs a page.");
  const std::vector<Workspace> sections = sectionsLongestNameFirst(host().sections());
  const std::string lowered = Text::lowercased(*page);
  const Workspace* section = nullptr;
  bool prefixed = false;
  for (const Workspace& candidate : sections) {
    if (lowered.starts_with(Text::lowercased(candidate.name) + "/")) {
      section = &candidate;
      prefixed = true;
      break;
    }
  }
  if (!section && sections.size() == 1) section = &sections.front();
  const auto noSection = AgentToolError::notFound("a Library section for " + inCurlyQuotes(*page));
  if (!section) throw noSection;
  const std::shared_ptr<KnowledgeBase> kb = host().openStore(section->id);
  if (!kb) throw noSection;
  const std::string path = prefixed ? withoutFirstCharacters(*page, Text::characterCount(section->name) + 1) : *page;
  const std::optional<PageID> id = PageID::validated(path);
  if (!id) throw AgentToolError::badArguments(inCurlyQuotes(path) + " is not a valid page name.");
  auto reading = onPool([kb, id = *id] { return kb->read(id); });
  auto read = co_await reading;
  if (!read) throw AgentToolError::notFound("page " + inCurlyQuotes(path));
  co_return AgentObservation{read.value().title + "\n\n" + read.value().body};
}

AgentObservation AgentToolbox::readDocument(const AgentArgs& args) const {
  const std::string* name = toolArgument(args, "name");
  if (!name || name->empty()) throw AgentToolError::badArguments("read_document needs a name.");
  const std::string wanted = Text::lowercased(*name);
  const std::optional<Conversation> chat = host().chat(conversationID_);
  if (chat && chat->attachments) {
    for (const Attachment& attachment : *chat->attachments) {
      if (Text::lowercased(attachment.name).find(wanted) == std::string::npos) continue;
      const bool digested = attachment.digest && !attachment.digest->empty();
      if (digested && hasMoreCharactersThan(attachment.text, kDocumentCharacters)) return {*attachment.digest};
      return {attachment.text};
    }
  }
  throw AgentToolError::notFound("an attached document named like " + inCurlyQuotes(wanted));
}

AgentObservation AgentToolbox::listTodos() const {
  std::string lines;
  for (const TodoItem& item : host().todos()) {
    if (item.done) continue;
    if (!lines.empty()) lines += '\n';
    lines += "- " + item.text;
  }
  return {lines.empty() ? "The to-do list is empty." : lines};
}

QCoro::Task<AgentObservation> AgentToolbox::addTodo(AgentArgs args) {
  const std::string* given = toolArgument(args, "text");
  const std::string text = given ? Text::trimWhitespaceAndNewlines(*given) : std::string();
  if (text.empty() || hasMoreCharactersThan(text, kTodoCharacters)) throw AgentToolError::badArguments("add_todo needs short text.");
  AgentHost& app = host();
  if (!app.canSaveTodos()) throw AgentToolError::failed("The to-do list can't be saved right now, so nothing was added.");
  // The chat is named when the list is shown, never kept with the to-do (AppModel::todoOrigin).
  const TodoItem item = TodoItem::make(text, std::nullopt, conversationID_, std::nullopt, currentDate());
  auto todos = app.todos();
  todos.insert(todos.begin(), item);
  app.setTodos(std::move(todos));
  QPointer<AgentHost> self(&app);
  // Through the list's one writer, so this save and the user's own edits land in the order made.
  std::optional<QFuture<std::optional<JobError>>> saving = app.saveTodos();
  std::optional<JobError> failure;
  if (saving) failure = co_await *saving;
  if (!failure) co_return AgentObservation{"Added to the to-do list."};
  // The model is told the truth, and the list shows only what is stored; the error line says why.
  if (self) {
    auto kept = self->todos();
    std::erase_if(kept, [&](const TodoItem& each) { return each.id == item.id; });
    self->setTodos(std::move(kept));
  }
  const JobError& saved = *failure;
  throw AgentToolError::failed("The to-do could not be saved, so it was not added: " + saved.sentence());
}

QCoro::Task<AgentObservation> AgentToolbox::draftEmail(AgentArgs args) {
  const std::string* instruction = toolArgument(args, "instruction");
  if (!instruction || instruction->empty()) throw AgentToolError::badArguments("draft_email needs an instruction.");
  EmailDraft draft = co_await host().draftEmail(conversationID_, *instruction);
  emailDrafts_.push_back(draft);
  if (onResults) onResults();
  co_return AgentObservation{"A draft was written (subject: " + draft.subject +
                             "). It has NOT been sent; the user can open it in Mail from the results."};
}

QCoro::Task<AgentObservation> AgentToolbox::proposeWikiChange(AgentArgs args, std::stop_token stop) {
  const std::string* wiki = toolArgument(args, "wiki");
  const std::string* instruction = toolArgument(args, "instruction");
  if (!wiki || !instruction || instruction->empty())
    throw AgentToolError::badArguments("propose_wiki_change needs a wiki and an instruction.");
  AgentHost& app = host();
  const std::string wanted = Text::lowercased(*wiki);
  std::optional<Workspace> section;
  for (const Workspace& candidate : sectionsLongestNameFirst(app.sections()))
    if (Text::lowercased(candidate.name) == wanted) {
      section = candidate;
      break;
    }
  const std::shared_ptr<KnowledgeBase> kb = section ? app.openStore(section->id) : nullptr;
  if (!kb) throw AgentToolError::notFound("a Library section called " + inCurlyQuotes(*wiki));

  QPointer<AgentHost> self(&app);
  // The Library's provider, judged by the Library's model: the chat model may run here while this one
  // does not.
  auto [provider, kbModel] = co_await app.libraryModel();
  if (!self) throw closedError();
  if (!provider || kbModel.empty()) throw AgentToolError::badArguments("no model is set up for Library changes.");

  // The chat's Private mark goes with the proposal, so a Private chat's instruction stays on this machine.
  const std::optional<Conversation> chat = self->chat(conversationID_);
  const Sensitivity sensitivity = chat ? chat->sensitivity : Sensitivity::normal;
  const bool local = provider->isLocal();
  KBUpdateEngine engine;
  engine.provider = std::move(provider);
  engine.model = kbModel;
  engine.selector = self->selector(section->id);
  engine.limits = kProposeLimits;
  engine.privacy = std::make_shared<GatePrivacy>(
      PrivacyGate(PIIDetector(self->hideList().findNames, self->hideList())), !self->hideListFailed());
  engine.piiPolicy = PIIPolicy::redact;
  engine.reasoningEffort = local ? std::optional<std::string>("none") : std::nullopt;
  engine.insistOnSaving = true;
  engine.followInstruction = true;
  const Conversation conversation = Conversation::make(Uuid::random(), "New conversation", currentDate(), sensitivity,
                                                       {ChatMessage{Role::user, *instruction, {}, {}}}, std::nullopt,
                                                       std::nullopt);
  auto proposing = onPool([engine = std::move(engine), conversation, kb, stop]() mutable {
    if (const auto layout = kb->sectionTemplate())
      for (const KBTemplate::Folder& folder : layout->folders) engine.allowedFolders.insert(folder.name);
    return engine.propose(conversation, *kb, stop);
  });
  const KBUpdateProposal proposal = valueOrRethrow(co_await proposing);
  if (proposal.changes.empty()) co_return AgentObservation{"No change could be prepared from that instruction."};
  const std::size_t count = proposal.changes.size();
  wikiProposals_.push_back(WikiProposal{section->id, section->name, proposal});
  if (onResults) onResults();
  co_return AgentObservation{"Prepared " + std::to_string(count) + " change(s) to " + section->name +
                             " for the user to review. Nothing is written until they approve it."};
}

}  // namespace orvik
