#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why an HTTP transfer failed before or while its reply arrived. Carries no URL, header or body, so that
// no key or private text can leak through it; what() is a short description for the user's error sentence.
class HttpError : public std::exception {
 public:
  enum class Case {
    cancelled,         // the caller asked to stop
    timedOut,          // idle or whole-transfer time-out
    cannotConnect,     // host not resolved, or the connection refused or unreachable
    tooLarge,          // the body passed the request's maxBodyBytes
    tooManyRedirects,  // the session's redirect limit was passed
    badURL,            // not an absolute http or https URL
    connectionLost,    // the connection closed or broke while the reply was coming in
    transport          // any other failure of the connection or of the reply's framing
  };

  // `detail` is libcurl's fixed description of its error code, for `transport`.
  explicit HttpError(Case kind, std::string detail = {});

  Case kind() const noexcept { return kind_; }
  const char* what() const noexcept override { return message_.c_str(); }
  bool operator==(const HttpError& other) const noexcept { return kind_ == other.kind_; }

 private:
  Case kind_;
  std::string message_;
};

}  // namespace sundrelane
