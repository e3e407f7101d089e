/*
 * Builds the sentence a Private conversation's refusal shows, once, when the error is constructed.
 * The factories in the header pass a case and perhaps a host or model name to the constructor,
 * which stores both and has sentenceFor word them. what() then only hands out the stored text, so
 * it can be noexcept.
 */
#include "Models/PrivateModeError.hpp"

namespace sundrelane {

namespace {

std::string sentenceFor(PrivateModeError::Case kind, const std::string& payload) {
  using Case = PrivateModeError::Case;
  switch (kind) {
    case Case::notLoopback:
      return "This conversation is Private, but the model's address (" + payload +
             ") is not on this computer. Nothing was sent.";
    case Case::resolvesElsewhere:
      return "This conversation is Private, but the model's address (" + payload +
             ") points to a computer other than this computer. Nothing was sent.";
    case Case::modelNotLocal:
      return "This conversation is Private, but the model \u201C" + payload +
             "\u201D is hosted outside this computer. Choose a model that is installed on this computer. "
             "Nothing was sent.";
    case Case::cannotConfirm:
      return "This conversation is Private, but Orvik could not confirm that the model \u201C" + payload +
             "\u201D runs on this computer. Nothing was sent.";
    case Case::providerIsNotLocal:
      return "This conversation is Private, but the selected model is a cloud model. Nothing was sent.";
    case Case::redirected:
      return "This conversation is Private, but the local model server tried to send the request somewhere "
             "else. Nothing was sent.";
  }
  return {};
}

}  // namespace

// The members initialise in their declaration order, so sentenceFor reads payload_ after the move
// has filled it; declaring sentence_ earlier would make it read unconstructed members.
PrivateModeError::PrivateModeError(Case kind, std::string payload)
    : kind_(kind), payload_(std::move(payload)), sentence_(sentenceFor(kind_, payload_)) {}

}  // namespace sundrelane
