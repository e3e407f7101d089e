#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Library/AppliedChange.hpp"
#include "Library/InterruptedSave.hpp"
#include "Library/KBUpdateLimits.hpp"
#include "Library/KBUpdateProposal.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Models/LLMProvider.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"
#include "Retrieval/PIIPolicy.hpp"
#include "Retrieval/PageSelector.hpp"
#include "Retrieval/WikiScope.hpp"

namespace sundrelane {

class KnowledgeBase;

// Turns one conversation into proposed, validated edits of one Library section, and writes the edits
// the user ticked in review. Built by its caller for one job and dropped; it keeps nothing between
// calls. Every operation may run on any thread; the model calls block.
struct KBUpdateEngine {
  // Turns placeholder tags in model text back into the personal details they stand for.
  using Restore = std::function<std::string(std::string_view)>;

  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::shared_ptr<PageSelector> selector;  // picks the pages the model is shown
  KBUpdateLimits limits;
  // When not empty, the only folders new pages may be made in (one folder level, then the page name).
  std::set<std::string> allowedFolders;
  std::shared_ptr<const OutboundPrivacy> privacy;  // masking and detection before a cloud call
  PIIPolicy piiPolicy = PIIPolicy::redact;
  std::optional<std::string> reasoningEffort;
  std::optional<WikiScope> scope;  // named in the system message with what it is for
  bool insistOnSaving = false;     // the user pressed Save: ask for at least one edit, and ask again once
  bool followInstruction = false;  // the conversation is a direct instruction to change the section

  // The answer format of a Library update: {"edits":[{...}]}.
  struct RawResponse {
    // One edit as the model wrote it; an absent key and a JSON null both give an absent field.
    struct Edit {
      std::optional<std::string> path;
      std::optional<std::string> title;
      std::optional<std::vector<std::string>> tags;
      std::optional<std::string> body;
      std::optional<std::string> append;
      std::optional<std::string> reason;

      bool operator==(const Edit&) const = default;
    };
    std::vector<Edit> edits;

    // Decodes the cut JSON text; nothing when "edits" is missing or no array, an element is no object, or
    // one of the six keys holds a value of another type (one bad edit spoils the whole answer). Other
    // keys are ignored.
    static std::optional<RawResponse> decode(std::string_view json);

    bool operator==(const RawResponse&) const = default;
  };

  // The candidate JSON object of a model's answer: after complete "<think>" … "</think>" reasoning spans
  // are removed, the text from the first "{" to the last "}". Nothing when there is no "{" or "}" or the
  // last "}" stands before the first "{". Nothing else is removed or repaired. Tags and braces are
  // compared as whole characters: one followed by a combining mark or a variation selector is another
  // character.
  static std::optional<std::string> extractJSON(std::string_view text);

  // `text` without its complete "<think>" … "</think>" reasoning spans, taken in one pass. `bytesMoved`,
  // when given, receives how many bytes were copied or moved to make the result: the work done, which
  // tests hold to the size of the text however many spans it holds.
  static std::string withoutReasoning(std::string_view text, std::size_t* bytesMoved = nullptr);

  // `text` without a first line "title: <title>" (blanks around ignored, compared in lower case) and the
  // empty lines after it; unchanged when the first line does not name `title` so.
  static std::string droppingTitleLine(std::string_view text, std::string_view title);

  // Judges a model's answer for `kb`: each edit becomes a PageChange for review or one line in
  // `rejected`, both in answer order. `appendable`: existing pages the model was shown (the only ones it
  // may change); `rewritable`: shown pages it may replace whole; `existingAll`: the readable pages listed
  // for the proposal (any other page counts as new). `restore` is applied to the answer's texts;
  // `conversationText` is the evidence for the source sentence and the unrelated-page test.
  // Reads pages, writes nothing. Throws KBUpdateError(noUsableResponse) when the answer holds no JSON
  // object or it does not decode.
  KBUpdateProposal validate(std::string_view raw, const KnowledgeBase& kb, const std::set<PageID>& appendable,
                            const std::set<PageID>& rewritable, const std::set<PageID>& existingAll,
                            const Restore& restore, std::string_view conversationText) const;

  // Writes the changes of `proposal` whose page is in `accepting`, in proposal order, all or nothing,
  // and returns what was written (the version each write kept), for undo. Each page is written only
  // while it is exactly as the review saw it (title, tags and body of `before`; for a new page, while
  // nothing is at its file), tested under the store's lock with the write.
  // Throws, with nothing written: KBError(changedSinceReview, path) for the first page that is no
  // longer as reviewed (found before any write, or just before its own write, the writes made so far put
  // back first); the write's error when a write fails (earlier writes put back). When putting back fails
  // too, throws PartialSaveError naming the pages that stayed written, so they can still be undone.
  static std::vector<AppliedChange> apply(const KBUpdateProposal& proposal, const std::set<PageID>& accepting,
                                          KnowledgeBase& kb);

  // One section's part of a reviewed save: its store, the proposal made for it and the pages ticked.
  struct SectionSave {
    Uuid section;
    std::shared_ptr<KnowledgeBase> kb;
    KBUpdateProposal proposal;
    std::set<PageID> accepting;
  };
  // What a save of several sections wrote.
  struct SaveResult {
    // Per section written, in save order: the section and the undo record of its pages.
    std::vector<std::pair<Uuid, std::vector<AppliedChange>>> written;
    // What stopped the save (a PartialSaveError when some pages of the failed section stayed written);
    // empty when it ended.
    std::exception_ptr failure;
  };

  // Writes every section's ticked changes, one section after another with `apply`, and stops at the
  // first section that fails: sections written before it stay written (they are in `written`), and so do
  // the pages of that section that could not be put back (PartialSaveError). Before the first page, each
  // section's part of the save is recorded in its journal (KnowledgeBase::beginSave); when the save has
  // ended, the first section's journal is marked so in one atomic step (KnowledgeBase::markSaveEnded)
  // and then the journals go, that one last. A save cut short by a crash before that step is settled by
  // settleInterruptedSaves at the next opening, with every section's journal still there. A journal that
  // cannot be written stops the save before anything is written. Never throws but std::bad_alloc:
  // failures are in the result.
  static SaveResult applyAll(const std::vector<SectionSave>& sections);

  // Settles the saves that a crash cut short, whose journals are in `sections` (the open sections, by
  // id): a save is finished when its pages hold what it wrote in every section where its journal is (it
  // was then cut short after its last page), and put back in all of them otherwise
  // (KnowledgeBase::settleSave), so the Library holds all of it or none. A save whose first section's
  // journal is marked ended had ended: its journals go, and nothing is said of it. A save that also
  // wrote into a section of `unavailable` (listed, its folder away) waits, journals kept, so its pages
  // there are never left behind. Gives each section's outcome. Call it before the sections are used.
  // Throws std::bad_alloc only.
  static std::vector<std::pair<Uuid, InterruptedSave>> settleInterruptedSaves(
      const std::vector<std::pair<Uuid, std::shared_ptr<KnowledgeBase>>>& sections, const std::set<Uuid>& unavailable);

  // Proposes edits of `kb` from `conversation`: reads every readable page, lets the selector choose what
  // the model is shown within the limits, asks the model once (twice when insisting on saving and the
  // answer gave nothing) and validates the answer. When the model reports the prompt too long, the whole
  // proposal is made once more with the smaller limits (KBUpdateLimits::fittedAfterPromptTooLong).
  // Writes nothing. Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private conversation
  // and a cloud provider; nothing read), hideListUnreadable (a cloud provider while the hide list could
  // not be read; nothing read), personalDataFound (policy `block`; nothing sent), noUsableResponse; the
  // provider's privacy check and call errors unchanged.
  KBUpdateProposal propose(const Conversation& conversation, const KnowledgeBase& kb, std::stop_token stop = {}) const;

  // The system message of a proposal, marked with `nonce`. Pure.
  std::string systemPrompt(std::string_view nonce) const;
  // The user message: the pages in `shown` (each cut to `limits.maxPageCharactersShown`), the
  // conversation's newest messages within `limits.maxConversationCharacters`, and its attached
  // documents, each between untrusted markers made with `nonce`. Pure.
  std::string userPrompt(const Conversation& conversation, const std::vector<SectionPage>& shown,
                         std::string_view nonce) const;
};

}  // namespace sundrelane
