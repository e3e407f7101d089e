#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace sundrelane {

// The hide-list file was written by a newer version of the app; it is left untouched. Data only: `what()`
// is a short text that reads after the caller's own sentence ("Couldn’t save your hide list: ...").
class HideListError : public std::exception {
 public:
  enum class Case { newerFormat };

  static HideListError newerFormat(std::int64_t version);

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }
  const char* what() const noexcept override { return message_.c_str(); }

  bool operator==(const HideListError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_;
  }

 private:
  HideListError(Case kind, std::int64_t version);

  Case kind_;
  std::int64_t version_;
  std::string message_;
};

}  // namespace sundrelane
