#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why a feed address was refused or its document could not be had. `what()` is the sentence shown to the
// user, never empty; equal when the case and its payload are.
class FeedFetchError : public std::exception {
 public:
  enum class Case {
    badStatus,             // the site answered outside 200-299; `status()` says how
    network,               // any other failure of the transfer; `detail()` says which
    invalidAddress,        // the text is no web address
    notHTTPS,              // an http address
    tooLarge,              // the body passed FeedFetcher::maxBytes
    tooManyRedirects,      // a fourth redirect
    redirectedToInsecure,  // a redirect to anything but https
    notAFeed,              // the document holds no RSS or Atom feed
    blockedByKillSwitch,   // the network gate blocks outside traffic
  };

  static FeedFetchError badStatus(int status);
  static FeedFetchError network(std::string detail);
  explicit FeedFetchError(Case kind);

  Case kind() const noexcept { return kind_; }
  int status() const noexcept { return status_; }                   // badStatus only; 0 otherwise
  const std::string& detail() const noexcept { return detail_; }  // network only; empty otherwise
  const char* what() const noexcept override { return message_.c_str(); }

  bool operator==(const FeedFetchError& other) const noexcept {
    return kind_ == other.kind_ && status_ == other.status_ && detail_ == other.detail_;
  }

 private:
  FeedFetchError(Case kind, int status, std::string detail);

  Case kind_;
  int status_ = 0;
  std::string detail_;
  std::string message_;
};

}  // namespace sundrelane
