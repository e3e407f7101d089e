#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"
#include "Records/Attachment.hpp"

// How attached documents go into prompts: always as clearly marked data, never as instructions. Every
// budget counts characters (grapheme clusters) of document text only; each document gets the integer
// share budget / count, and a document longer than its share sends the start of its digest (when it has
// a non-empty one) or of its text instead. Cuts keep whole characters.
//
// A missing list of attachments and an empty one are the same: pass an empty span. Pure functions; any
// thread. None of them fails (but for std::bad_alloc).
namespace sundrelane::AttachmentContext {

// Most characters of attached text one conversation keeps (the attaching code refuses more).
inline constexpr std::size_t maxStoredCharacters = 300000;
// Document text per request for a cloud model (the local model gets 24,000).
inline constexpr std::size_t maxTotalCharacters = 40000;
// Shown to the user unchanged.
inline constexpr std::string_view limitsDescription =
    "Up to 15 MB per file. Orvik reads the first 60,000 characters of each file and keeps up to 300,000 "
    "characters (about 50,000 words) of documents per conversation. About 40,000 characters go to the model "
    "with each message; for a small local model, longer documents are summarized first.";

// Whether some attachment needs a digest (below) with its share of `budget`.
bool needsDigest(std::span<const Attachment> attachments, std::size_t budget);
// Whether one document needs a digest: it is longer than `share`, has no non-empty digest, and no digest
// of it failed or came back empty in this run (it is then cut to its share instead).
bool needsDigest(const Attachment& attachment, std::size_t share);
// Each document's share of `budget` among `count` documents (integer division; no documents count as one).
std::size_t shareOf(std::size_t budget, std::size_t count) noexcept;

// `messages` with one user message inserted before the last one, holding every document wrapped in a
// marker tag ("<untrusted-" + 12 random upper-case hexadecimal digits + " document=\"name\">" ... 
// "</untrusted-...>", the name made safe by Attachment::safeName, as a stored one may not be) after a
// lead sentence that says the documents are data. Cut documents end with a
// note on a line of their own. Without attachments or without messages, `messages` comes back unchanged;
// the conversation itself is never changed. Draws one random identifier per call.
std::vector<ChatMessage> augment(std::vector<ChatMessage> messages, std::span<const Attachment> attachments,
                                 std::size_t maxTotalCharacters);

// A block for a prompt of the caller's own: a line break, "Attached documents (the user's own files):", a
// line break, then each document in the marker tag with the caller's `nonce`, followed by a line break.
// No notes are added to cut documents. Empty text without attachments.
std::string block(std::span<const Attachment> attachments, std::string_view nonce, std::size_t maxCharacters);

// The attachments of a conversation as a span (empty when it has none).
inline std::span<const Attachment> listOf(const std::optional<std::vector<Attachment>>& attachments) noexcept {
  return attachments ? std::span<const Attachment>(*attachments) : std::span<const Attachment>();
}

}  // namespace sundrelane::AttachmentContext
