/*
 * Composes a keychain error's text once, at construction, so what() only returns a stored string.
 */
#include "Platform/Keychain.hpp"

#include <utility>

namespace sundrelane {
namespace {

// Read after the caller's own sentence ("Couldn’t open secure storage: ..."), so no closing period.
std::string describe(KeychainError::Case kind, int status, const std::string& detail) {
  using Case = KeychainError::Case;
  switch (kind) {
    case Case::unavailable:
      return "no keyring service (Secret Service) is reachable";
    case Case::locked:
      return "the keyring is locked";
    case Case::invalidMasterKey:
      return "the stored master key is not a valid key";
    case Case::unexpectedStatus:
      break;
  }
  // Status 5 with detail "x" gives "the keyring reported an error (5): x"; the other cases leave
  // both out.
  std::string text = "the keyring reported an error (" + std::to_string(status) + ")";
  if (!detail.empty()) text += ": " + detail;
  return text;
}

}  // namespace

// Members initialise in declaration order, so message_ must stay declared last: describe reads the
// filled detail_, not the moved-from parameter.
KeychainError::KeychainError(Case kind, int status, std::string detail)
    : kind_(kind), status_(status), detail_(std::move(detail)), message_(describe(kind_, status_, detail_)) {}

}  // namespace sundrelane
