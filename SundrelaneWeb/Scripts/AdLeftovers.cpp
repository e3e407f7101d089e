#include "Scripts/AdLeftovers.hpp"

#include "EmbeddedFiles.hpp"

namespace sundrelane::web::AdLeftovers {

// Copies the embedded script text into a new string on each call.
std::string script() { return std::string(EmbeddedFiles::text("ad-leftovers.js")); }

}  // namespace sundrelane::web::AdLeftovers
