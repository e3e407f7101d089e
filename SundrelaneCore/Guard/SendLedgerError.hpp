#pragma once

#include <cstdint>
#include <exception>

namespace sundrelane {

// Why the send ledger refused its file. Data only: the caller puts its own sentence in front, so `what()`
// is a short plain description.
class SendLedgerError : public std::exception {
 public:
  enum class Case {
    newerFormat,  // the file holds a "version" of 2 or more; `version()` tells which
  };

  static SendLedgerError newerFormat(std::int64_t version) noexcept { return SendLedgerError(Case::newerFormat, version); }

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }
  const char* what() const noexcept override { return "the send history was saved by a newer version of Orvik"; }

  bool operator==(const SendLedgerError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_;
  }

 private:
  SendLedgerError(Case kind, std::int64_t version) noexcept : kind_(kind), version_(version) {}

  Case kind_;
  std::int64_t version_;
};

}  // namespace sundrelane
