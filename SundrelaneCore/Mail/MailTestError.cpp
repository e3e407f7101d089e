#include "Mail/MailTestError.hpp"

namespace sundrelane {

const char* MailTestError::what() const noexcept {
  switch (kind_) {
    case Case::newerFormat:
      return "This test mailbox was saved by a newer version of Orvik, so it was not changed.";
    case Case::needsLocalModel:
      return "The pretend people are played only by a model on this computer. Choose a local model in Settings → "
             "Mail.";
    case Case::noUsableReply:
      return "The model did not write a usable reply. Try again or choose another local model.";
  }
  return "";
}

}  // namespace sundrelane
