#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Json.hpp"
#include "Records/SealedFile.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane {

// The document of a single-file store that wraps its payload with the format version:
// {"version": n, "<Format::payloadKey>": payload}, both keys required, unknown keys ignored. `Format` is
// the store's SealedFile format, which names this as its Document and adds
//
//   using Payload = std::vector<TodoItem>;           // with to_json / from_json
//   static constexpr std::string_view payloadKey = "items";
template <class Format>
struct SealedEnvelope {
  std::int64_t version = Format::currentVersion;
  typename Format::Payload payload;

  bool operator==(const SealedEnvelope&) const = default;

  friend void to_json(nlohmann::json& j, const SealedEnvelope& envelope) {
    j = nlohmann::json{{"version", envelope.version}, {std::string(Format::payloadKey), envelope.payload}};
  }

  friend void from_json(const nlohmann::json& j, SealedEnvelope& envelope) {
    envelope = SealedEnvelope{Json::require<std::int64_t>(j, "version"),
                              Json::require<typename Format::Payload>(j, Format::payloadKey)};
  }
};

// A single-file store whose file holds one payload in a SealedEnvelope: the payload is read and written
// whole, always at the current version. The rules are SealedFile's: a file of a newer format is never
// replaced, and an unreadable one is kept (saving over it is refused) or set aside as the format says.
// Operations run one at a time under the file's lock, so the last save decides the content. Not copyable.
//
// A format that gives `static Payload whenMissing()` loads that when there is no file; any other loads
// nothing then.
template <class Format>
class SealedEnvelopeStore {
 public:
  using Payload = typename Format::Payload;
  using File = SealedEnvelope<Format>;
  static constexpr std::int64_t currentVersion = Format::currentVersion;

  // Keeps the folder and box; touches no file.
  SealedEnvelopeStore(const std::filesystem::path& folder, SecretBox box) : file_(folder, std::move(box)) {}

  const std::filesystem::path& path() const noexcept { return file_.path(); }

  // The stored payload (whatever version up to the current one the file holds); when there is no file,
  // `Format::whenMissing()` or nothing. Never changes the file. Throws Format::newerFormat(version);
  // FileReadError, SecretBoxError(decryptionFailed), JsonError for a file that cannot be read, opened or
  // decoded.
  auto load() const {
    std::optional<File> file = file_.read();
    if constexpr (requires { Format::whenMissing(); }) {
      return file ? std::move(file->payload) : Format::whenMissing();
    } else {
      return file ? std::optional<Payload>(std::move(file->payload)) : std::nullopt;
    }
  }

  // Replaces the file with `payload` at the current version, making the folder (0700) when missing.
  // Returns where an unreadable file was moved first, when the format sets such files aside. Throws Format::newerFormat(version) or SealedFileError(keptUnreadableFile), writing nothing, when the
  // file on disk is newer or unreadable and kept; FileWriteError when an unreadable file cannot be set
  // aside or the write fails (the earlier file then stays whole); JsonError(unencodable) for text that is
  // not valid UTF-8.
  SealedFileWrite save(const Payload& payload) { return file_.save(File{currentVersion, payload}); }

 private:
  SealedFile<Format> file_;
};

}  // namespace sundrelane
