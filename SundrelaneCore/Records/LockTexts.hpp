#pragma once

#include <string_view>

// The sentences of the chat-lock operations that are not errors of ChatLock or the store.
namespace sundrelane::LockTexts {

inline constexpr std::string_view incognitoCannotBeLocked =
    "Incognito chats are never saved, so they can’t be locked.";
// A chat that is still answering is not locked: its reply would be stored after the copy that was sealed.
inline constexpr std::string_view waitForTheReply = "Wait for the reply to finish, then lock this chat.";
inline constexpr std::string_view lockIsOff = "The lock is off. This chat is saved like any other chat.";
inline constexpr std::string_view noHiddenChatOpened = "That password doesn’t open any hidden chat.";
// Followed by the reason; the chat then stays open, which the closing words say.
inline constexpr std::string_view notLockedSafely = "Couldn’t lock the chat safely: ";
inline constexpr std::string_view staysOpen = " It is still open.";

}  // namespace sundrelane::LockTexts
