#pragma once

#include <cstdint>
#include <exception>

namespace sundrelane {

// The errors of the practice mailbox and the practice friends. `what()` is the sentence shown to the
// user; the version found in a newer file is kept as data and never shown.
class MailTestError : public std::exception {
 public:
  enum class Case {
    newerFormat,      // a mailbox or friends file of a newer version; `version()` tells which
    needsLocalModel,  // the made-up people are played only by a local model
    noUsableReply,    // the model's answer held no reply
  };

  static MailTestError newerFormat(std::int64_t version) noexcept { return MailTestError(Case::newerFormat, version); }
  static MailTestError needsLocalModel() noexcept { return MailTestError(Case::needsLocalModel); }
  static MailTestError noUsableReply() noexcept { return MailTestError(Case::noUsableReply); }

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }  // newerFormat only; 0 otherwise
  const char* what() const noexcept override;

  bool operator==(const MailTestError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_;
  }

 private:
  explicit MailTestError(Case kind, std::int64_t version = 0) noexcept : kind_(kind), version_(version) {}

  Case kind_;
  std::int64_t version_;
};

}  // namespace sundrelane
