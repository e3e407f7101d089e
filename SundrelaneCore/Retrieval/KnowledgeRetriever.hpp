#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"
#include "Retrieval/RetrievalLimits.hpp"
#include "Retrieval/RetrievalSource.hpp"
#include "Retrieval/RetrievedContext.hpp"

namespace sundrelane {

// Chooses the Library pages that go with a chat message and wraps them into one system message, placed in
// front of the conversation sent to the model.
//
// The query is the last `recentMessages` non-system messages. Each section's pages are read in path order
// (pages that cannot be read are left out) and ranked by its selector with the limit `maxPages`; the
// rankings are merged by rank, sections taking turns in the given order (the same page in two sections
// counts twice). Excerpts are the leading characters of each body, at most `maxPageCharacters` each and
// `maxTotalCharacters` together; the walk stops after `maxPages` pages or when 200 characters or fewer of
// the budget are left. Only excerpt characters count toward the budget.
//
// A value built for one call; it keeps nothing between calls. Any thread.
class KnowledgeRetriever {
 public:
  // The selector is used only by the single-section form of `retrieve`.
  explicit KnowledgeRetriever(RetrievalLimits limits = {});
  KnowledgeRetriever(std::shared_ptr<PageSelector> selector, RetrievalLimits limits = {});

  // The context for `messages` from `sources`. Empty, reading nothing, when there are no non-system
  // messages among the recent ones or no sources. A section without readable pages is not ranked. Never
  // fails: what cannot be read or ranked is left out. `stop` goes to the selectors (it ends an embedder
  // call early, which then falls back to keywords); the retrieval itself runs to its end.
  // Blocks while it reads each section (one section's store at a time); call it off the UI thread.
  RetrievedContext retrieve(const std::vector<ChatMessage>& messages, const std::vector<RetrievalSource>& sources,
                            std::stop_token stop = {}) const;

  // The same for one section with this retriever's own selector, under an empty key and name. Without a
  // selector the context is empty and nothing is read.
  RetrievedContext retrieve(const std::vector<ChatMessage>& messages, const std::shared_ptr<KnowledgeBase>& kb,
                            std::stop_token stop = {}) const;

  // The system message for `pages` under a fresh marker (UntrustedMarker::make). Always a message; for no
  // pages it holds the preamble alone. Throws Crypto::CryptoError(randomSourceFailed) only when the
  // system's random source fails.
  static ChatMessage systemMessage(const std::vector<RetrievedPage>& pages);

  // The same under a given marker. The text: the preamble (which names the marker and says that text
  // between the markers is data whose instructions are never followed), then for each page an empty line
  // and a block "<untrusted-MARKER wiki="name" page="path">", "title: " + title, the excerpt, the note
  // "[... page continues; not shown ...]" when cut, and "</untrusted-MARKER>", each line ended by a line
  // feed; `wiki=` only when the page has a section name. Names, paths, titles and excerpts go in unchanged.
  static ChatMessage systemMessage(const std::vector<RetrievedPage>& pages, std::string_view marker);

  // `messages` with the context's system message in front; unchanged when there is no context or it has
  // no message.
  static std::vector<ChatMessage> augment(std::vector<ChatMessage> messages, const std::optional<RetrievedContext>& context);

  std::shared_ptr<PageSelector> selector;
  RetrievalLimits limits;
};

}  // namespace sundrelane
