/*
 * Gives each kind of document error a fixed text. These are string literals, so nothing is
 * allocated and the pointer stays valid after the error object is gone.
 */
#include "Documents/DocumentError.hpp"

namespace sundrelane {

const char* DocumentError::what() const noexcept {
  switch (kind_) {
    case Case::unsupportedType:
      return "unsupported document type";
    case Case::tooLarge:
      return "document too large";
    case Case::unreadable:
      return "document unreadable";
    case Case::passwordProtected:
      return "document protected by a password";
    case Case::noReadableText:
      return "There's no readable text in that file, even after trying to read it as a picture of text. It may be "
             "blank, handwritten, or a very poor scan.";
  }
  // Reached only for a kind without a case above.
  return "document error";
}

}  // namespace sundrelane
