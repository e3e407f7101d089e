#pragma once

#include <cstdint>
#include <exception>

namespace sundrelane {

// The error of a store whose only failure of its own is a file written by a newer format than this
// program reads. Data only: `what()` is the short technical text `Tag::description`; callers word their
// own sentence. Each store has its own type:
//
//   struct TodoErrorTag { static constexpr const char* description = "the to-do file was written by ..."; };
//   using TodoError = NewerFormatError<TodoErrorTag>;
template <class Tag>
class NewerFormatError : public std::exception {
 public:
  enum class Case { newerFormat };

  static NewerFormatError newerFormat(std::int64_t version) noexcept { return NewerFormatError(version); }

  Case kind() const noexcept { return Case::newerFormat; }
  std::int64_t version() const noexcept { return version_; }  // the version found in the file
  const char* what() const noexcept override { return Tag::description; }

  bool operator==(const NewerFormatError&) const = default;

 private:
  explicit NewerFormatError(std::int64_t version) noexcept : version_(version) {}
  std::int64_t version_;
};

}  // namespace sundrelane
