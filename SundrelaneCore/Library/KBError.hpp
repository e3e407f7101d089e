#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// A failure of the Library store that the user reads. Every case carries one text (a page location, a
// title or a version stamp) that its sentence shows between typographic quotes; `what()` is that
// sentence. Two errors are equal when their case and text are equal.
class KBError : public std::exception {
 public:
  enum class Case {
    invalidPageID,       // the refused location or title, as the caller gave it
    pageNotFound,        // the page's path
    versionNotFound,     // the stamp of the asked version
    changedSinceReview,  // the page's path
  };

  KBError(Case kind, std::string payload);

  static KBError invalidPageID(std::string payload) { return {Case::invalidPageID, std::move(payload)}; }
  static KBError pageNotFound(std::string payload) { return {Case::pageNotFound, std::move(payload)}; }
  static KBError versionNotFound(std::string payload) { return {Case::versionNotFound, std::move(payload)}; }
  static KBError changedSinceReview(std::string payload) { return {Case::changedSinceReview, std::move(payload)}; }

  Case kind() const noexcept { return kind_; }
  const std::string& payload() const noexcept { return payload_; }

  // The sentence for the user, for example "The page “projects/plan” was not found."
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const KBError& other) const noexcept {
    return kind_ == other.kind_ && payload_ == other.payload_;
  }

 private:
  Case kind_;
  std::string payload_;
  std::string sentence_;
};

}  // namespace sundrelane
