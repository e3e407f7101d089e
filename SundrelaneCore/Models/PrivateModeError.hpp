#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why a request of a Private conversation was refused; nothing was sent. what() is the sentence the user
// sees. Compared by case and payload.
class PrivateModeError : public std::exception {
 public:
  enum class Case {
    notLoopback,         // payload: the host; a numeric address outside this machine, or no host at all
    resolvesElsewhere,   // payload: the host; a name with no address, or with an address outside
    modelNotLocal,       // payload: the model; the server reports that it runs the model elsewhere
    cannotConfirm,       // payload: the model; it could not be shown that the model runs here
    providerIsNotLocal,  // a cloud provider
    redirected           // the local server answered with a redirect
  };

  static PrivateModeError notLoopback(std::string host) { return {Case::notLoopback, std::move(host)}; }
  static PrivateModeError resolvesElsewhere(std::string host) { return {Case::resolvesElsewhere, std::move(host)}; }
  static PrivateModeError modelNotLocal(std::string model) { return {Case::modelNotLocal, std::move(model)}; }
  static PrivateModeError cannotConfirm(std::string model) { return {Case::cannotConfirm, std::move(model)}; }
  static PrivateModeError providerIsNotLocal() { return {Case::providerIsNotLocal, {}}; }
  static PrivateModeError redirected() { return {Case::redirected, {}}; }

  Case kind() const noexcept { return kind_; }
  // The host or model name of the cases that carry one; empty for the others.
  const std::string& payload() const noexcept { return payload_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const PrivateModeError& other) const noexcept {
    return kind_ == other.kind_ && payload_ == other.payload_;
  }

 private:
  PrivateModeError(Case kind, std::string payload);

  Case kind_;
  std::string payload_;
  std::string sentence_;
};

}  // namespace sundrelane
