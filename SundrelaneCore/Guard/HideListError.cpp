/*
 * Composes the message once, at construction, so that the noexcept `what()` can return a pointer
 * to it without building any text.
 */
#include "Guard/HideListError.hpp"

namespace sundrelane {

HideListError HideListError::newerFormat(std::int64_t version) { return HideListError(Case::newerFormat, version); }

HideListError::HideListError(Case kind, std::int64_t version)
    : kind_(kind),
      version_(version),
      message_("the hide list was saved by a newer version of the app (format " + std::to_string(version) +
               "), so it was kept and not replaced") {}

}  // namespace sundrelane
