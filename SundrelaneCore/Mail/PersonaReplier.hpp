#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Mail/Mailbox.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"

namespace sundrelane {

// Has a model on this machine play a made-up person of the practice mailbox. The people are never played
// by a cloud model: a provider that is not local is refused before anything is sent, and the provider
// confirms that the model is private before every request. The mails go in as fenced outside text whose
// instructions are never followed.
//
// A value without other state; one replier may serve several calls at once. `reply` blocks on the model,
// so call it off the UI thread. Any thread.
struct PersonaReplier {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;

  // The most mails of a thread, and the most characters of their text, that a reply prompt carries: the
  // newest ones.
  static constexpr std::size_t threadMails = 12;
  static constexpr std::size_t threadCharacters = 12000;
  // The longest reply kept.
  static constexpr std::size_t replyCharacters = 4000;

  // How the thread text names the sender of the user's own mails.
  static constexpr std::string_view userName = "Me";
  // How it names a person who has since been removed from the mailbox, so that their mails are not
  // taken for the user's.
  static constexpr std::string_view removedName = "Someone no longer in the mailbox";

  // What `persona` answers to the last mail of `thread` (oldest first, as Mailbox::thread gives it);
  // `personas` are the mailbox's people, who name the senders. Never empty; cleaned by `clean`.
  // Throws MailTestError: needsLocalModel (a provider that is not local; nothing is sent), noUsableReply
  // (nothing left after cleaning); and, unchanged, what the provider's verifyPrivate and complete throw.
  // Nothing is retried.
  std::string reply(const Persona& persona, const std::vector<MailMessage>& thread,
                    const std::vector<Persona>& personas, std::stop_token stop = {}) const;

  // Returns when the provider is local and confirms that `model` is private. Throws
  // MailTestError(needsLocalModel) for a provider that is not local, before asking it anything, and
  // what verifyPrivate throws.
  void confirmLocal(std::stop_token stop = {}) const;

  // The request's system and user messages under `marker`: the newest `threadMails` mails, each as
  // "From: <sender>\nSubject: <subject>\n\n<body>\n\n---\n", cut to their last `threadCharacters`
  // characters (even inside a mail) and fenced under `marker`.
  static std::vector<ChatMessage> prompt(const Persona& persona, const std::vector<MailMessage>& thread,
                                         const std::vector<Persona>& personas, std::string_view marker);

  // The name the thread text gives the sender of `message`: the first of `personas` with its
  // `fromPersona`, `userName` for the user's own mails, `removedName` for a person no longer among them.
  static std::string senderName(const MailMessage& message, const std::vector<Persona>& personas);

  // A model's raw reply as a mail body: complete "<think>" … "</think>" spans removed (an unclosed
  // "<think>" stays, with all after it), trimmed, a first line beginning "subject:" in any letter case
  // dropped, trimmed again and cut to its first `replyCharacters` characters. Empty when nothing is left.
  static std::string clean(std::string_view raw);

  // The sentence that tells the user `name` did not answer, `reason` being the error's own sentence:
  // "<name> couldn’t answer: <reason>".
  static std::string failureSentence(std::string_view name, std::string_view reason);
};

// The local model that plays the made-up people of the mailbox and the practice friends, first match
// wins: `mailModel` (the user's choice) when it is not empty; when Library work uses the local model
// server, its model `libraryModel` when that is not empty; the first of `localModels` (the installed
// local models in the server's order). Empty when there is none, which the caller reports with
// MailTestError(needsLocalModel)'s sentence. A cloud model is never chosen.
std::string mailReplyModel(std::string_view mailModel, ProviderKind libraryKind, std::string_view libraryModel,
                           const std::vector<std::string>& localModels);

}  // namespace sundrelane
