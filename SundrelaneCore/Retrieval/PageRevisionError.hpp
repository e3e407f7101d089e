#pragma once

#include <exception>

namespace sundrelane {

// Why a page revision gave no body; `what()` is the sentence the review sheet shows.
class PageRevisionError : public std::exception {
 public:
  enum class Case {
    emptyInstruction,  // "Say what you would like changed."
    noUsableResponse,  // "The model’s answer could not be used. Try saying it a different way."
    tooLong,           // "The revised page came out too long to save. Ask for something shorter."
  };

  explicit PageRevisionError(Case kind) noexcept : kind_(kind) {}

  Case kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

  bool operator==(const PageRevisionError& other) const noexcept { return kind_ == other.kind_; }

 private:
  Case kind_;
};

}  // namespace sundrelane
