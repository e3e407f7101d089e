#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why an agent run or its plan ended without a result; `what()` is the sentence the user reads.
class AgentError : public std::exception {
 public:
  enum class Case {
    privateChatNeedsLocalModel,  // a Private chat and a model that is not local
    noUsableResponse,            // the model's answer held no plan or decision that can be used
    hideListUnreadable,          // a cloud model while the hide list could not be read
  };

  explicit AgentError(Case kind) noexcept : kind_(kind) {}

  Case kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

  bool operator==(const AgentError& other) const noexcept { return kind_ == other.kind_; }

 private:
  Case kind_;
};

// Why a tool could not do what the model asked. `what()` is a sentence written for the model, which reads
// it as the step's result.
class AgentToolError : public std::exception {
 public:
  enum class Case {
    badArguments,  // the sentence is the text itself
    notFound,      // "Not found: " and the text
    failed,        // the tool ran but did not do its work (a to-do that could not be saved); the text itself
  };

  AgentToolError(Case kind, std::string text);

  static AgentToolError badArguments(std::string text) { return {Case::badArguments, std::move(text)}; }
  static AgentToolError notFound(std::string text) { return {Case::notFound, std::move(text)}; }
  static AgentToolError failed(std::string text) { return {Case::failed, std::move(text)}; }

  Case kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const AgentToolError& other) const noexcept {
    return kind_ == other.kind_ && text_ == other.text_;
  }

 private:
  Case kind_;
  std::string text_;
  std::string sentence_;
};

}  // namespace sundrelane
