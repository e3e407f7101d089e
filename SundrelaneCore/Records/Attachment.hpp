#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Bytes.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// A document attached to a chat: the text read from it, kept with the conversation and sealed with it.
struct Attachment {
  Uuid id;
  std::string name;  // display name; safe between double quotes when made by `make`, but read back as stored
  std::string text;  // the extracted text as stored with the chat
  bool wasTruncated = false;  // the reader cut the file's text at its limit
  std::optional<Bytes> bookmark;  // the attached file's folder bookmark, for previewing it
  std::optional<std::string> digest;  // a model-written summary of a long document; empty counts as none
  // A digest of it failed or came back empty in this run; never stored, so a later run tries again.
  bool digestFailed = false;

  // A new attachment with a safe name (safeName) and neither bookmark nor digest. Never throws (but
  // std::bad_alloc).
  static Attachment make(Uuid id, std::string_view name, std::string text, bool wasTruncated);

  // `name` made safe between double quotes: it loses every control and format character (line breaks,
  // tabs, zero-width and direction marks), "<", ">" and the double quote, is trimmed of white space at
  // both ends, becomes "document" when nothing is left, and keeps its first 80 characters. Never throws (but std::bad_alloc).
  static std::string safeName(std::string_view name);

  // The number of characters (grapheme clusters) of `text`.
  std::size_t characterCount() const;

  // Whether `digest` holds a summary: present and not empty.
  bool hasDigest() const noexcept { return digest.has_value() && !digest->empty(); }

  bool operator==(const Attachment&) const = default;
};

// Stored form: {"id", "name", "text", "wasTruncated", "bookmark"? (Base64), "digest"?}. A name is read back
// as stored. Reading throws JsonError.
void to_json(nlohmann::json& j, const Attachment& attachment);
void from_json(const nlohmann::json& j, Attachment& attachment);

}  // namespace sundrelane
