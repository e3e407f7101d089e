#pragma once

#include <cstdint>
#include <exception>

namespace sundrelane {

// Why the transcript store refused a chat file. Data only: the chat pipeline puts its own sentence in
// front ("Couldn’t save conversation: "), so `what()` is a short plain description and holds no part of
// the chat.
class TranscriptError : public std::exception {
 public:
  enum class Case {
    newerFormat,               // the file holds a "formatVersion" of 2 or more; `version()` tells which
    locked,                    // the file is a locked chat and cannot be loaded as an open one
    wouldOverwriteLockedChat,  // an open save was asked for a chat whose file is locked
  };

  static TranscriptError newerFormat(std::int64_t version) noexcept { return TranscriptError(Case::newerFormat, version); }
  static TranscriptError locked() noexcept { return TranscriptError(Case::locked); }
  static TranscriptError wouldOverwriteLockedChat() noexcept { return TranscriptError(Case::wouldOverwriteLockedChat); }

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }  // newerFormat only; 0 otherwise
  const char* what() const noexcept override;

  bool operator==(const TranscriptError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_;
  }

 private:
  explicit TranscriptError(Case kind, std::int64_t version = 0) noexcept : kind_(kind), version_(version) {}

  Case kind_;
  std::int64_t version_;
};

}  // namespace sundrelane
