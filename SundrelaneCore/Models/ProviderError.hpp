#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Protocol-level failure of a model or embedding call. It carries data only; the chat pipeline
// words it for the user.
class ProviderError : public std::exception {
 public:
  enum class Case { badStatus, promptTooLong, missingAPIKey, invalidResponse };

  static ProviderError badStatus(int status, std::string body) {
    ProviderError e(Case::badStatus);
    e.status_ = status;
    e.body_ = std::move(body);
    return e;
  }
  static ProviderError promptTooLong(long long estimatedTokens, long long limit) {
    ProviderError e(Case::promptTooLong);
    e.estimatedTokens_ = estimatedTokens;
    e.limit_ = limit;
    return e;
  }
  static ProviderError missingAPIKey() { return ProviderError(Case::missingAPIKey); }
  static ProviderError invalidResponse() { return ProviderError(Case::invalidResponse); }

  Case kind() const noexcept { return case_; }
  int status() const noexcept { return status_; }
  const std::string& body() const noexcept { return body_; }
  long long estimatedTokens() const noexcept { return estimatedTokens_; }
  long long limit() const noexcept { return limit_; }

  // Technical text for developers; never the body (it may echo what was sent).
  const char* what() const noexcept override;

  bool operator==(const ProviderError& other) const noexcept {
    return case_ == other.case_ && status_ == other.status_ && body_ == other.body_ &&
           estimatedTokens_ == other.estimatedTokens_ && limit_ == other.limit_;
  }

 private:
  explicit ProviderError(Case c) : case_(c) {}
  Case case_;
  int status_ = 0;
  std::string body_;
  long long estimatedTokens_ = 0;
  long long limit_ = 0;
};

}  // namespace sundrelane
