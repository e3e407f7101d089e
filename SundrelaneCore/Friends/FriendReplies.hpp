#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Friends/FriendsBox.hpp"
#include "Mail/PersonaReplier.hpp"
#include "Models/ChatMessage.hpp"

// What the model writes for the practice friends: a friend's next chat message in their own voice, and a
// few topic tags for a chat. Both go through the replier of the practice mailbox, so they are played only
// by a model on this computer: a provider that is not local is refused before anything is sent, and the
// provider confirms that the model is private before every request. The chat, and the tags already in use,
// go in as fenced outside text whose instructions are never followed. Free of shared state; `reply` and
// `topics` block on the model, so call them off the UI thread. Any thread.
namespace sundrelane::FriendReplies {

// The newest messages of a chat that a prompt carries, and the most characters of their text (the newest).
inline constexpr std::size_t promptMessages = 20;
inline constexpr std::size_t replyChatCharacters = 8000;
inline constexpr std::size_t topicsChatCharacters = 6000;
// The most tags in use that the topics prompt offers for reuse, most used first.
inline constexpr std::size_t offeredTags = 30;
// The longest friend's message kept, and the most tags taken from an answer.
inline constexpr std::size_t replyCharacters = 1200;
inline constexpr std::size_t answerTags = 5;

// How a chat's text names the user, and anyone who is no longer among the friends.
inline constexpr std::string_view userName = "Me";

// The chat as plain text: one line "<name>: <text>" per message, oldest first, joined with line breaks.
// The name is the friend's among `friends`, or `userName` for the user's own messages and a friend no
// longer there. With `newest`, only that many of the newest messages.
std::string chatText(const FriendChat& chat, const std::vector<Persona>& friends,
                     std::optional<std::size_t> newest = std::nullopt);

// What `speaker` writes next in `chat` (the user's new message last); `friends` name the speakers. Never
// empty, at most `replyCharacters` characters. Throws MailTestError: needsLocalModel (nothing is sent),
// noUsableReply (nothing left after cleaning); and, unchanged, what the provider's verifyPrivate and
// complete throw. Nothing is retried.
std::string reply(const PersonaReplier& replier, const Persona& speaker, const FriendChat& chat,
                  const std::vector<Persona>& friends, std::stop_token stop = {});

// Up to `answerTags` topic tags for `chat` as the model wrote them, `existing` (most used first) offered
// for reuse. An answer without a usable JSON object gives none, without an error. Throws
// MailTestError(needsLocalModel) and, unchanged, what verifyPrivate and complete throw.
std::vector<std::string> topics(const PersonaReplier& replier, const FriendChat& chat,
                                const std::vector<std::string>& existing, std::stop_token stop = {});

// The reply request's system and user messages under `marker`: the speaker's character and the rules of
// the answer, then the newest `promptMessages` messages as `chatText`, cut to their last
// `replyChatCharacters` characters (even inside a message), fenced.
std::vector<ChatMessage> replyPrompt(const Persona& speaker, const FriendChat& chat,
                                     const std::vector<Persona>& friends, std::string_view marker);

// The topics request's system and user messages under `marker`: the rules of the answer, then inside the
// fence the first `offeredTags` of `existing` and the texts of the newest `promptMessages` messages, cut
// to their last `topicsChatCharacters` characters.
std::vector<ChatMessage> topicsPrompt(const FriendChat& chat, const std::vector<std::string>& existing,
                                      std::string_view marker);

// A model's raw answer as `name`'s chat message: cleaned as a mail reply is, a leading "<name>:" in any
// letter case dropped with the spaces and tabs after it, and cut to `replyCharacters` characters. Empty
// when nothing is left.
std::string cleanReply(std::string_view raw, std::string_view name);

// The tags of a topics answer: the JSON object {"topics": [texts]} found in it (after reasoning spans are
// dropped, from the first "{" to the last "}"), its first `answerTags` tags unchanged. None for an answer
// without such an object.
std::vector<std::string> readTopics(std::string_view answer);

}  // namespace sundrelane::FriendReplies
