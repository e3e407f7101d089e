/*
 * Turns a failure case into a fixed sentence once, at construction, so what() only hands out
 * stored text; the detail is used for transport and dropped for every other case.
 */
#include "Platform/HttpError.hpp"

namespace sundrelane {

namespace {

std::string describe(HttpError::Case kind, const std::string& detail) {
  switch (kind) {
    case HttpError::Case::cancelled: return "The request was cancelled.";
    case HttpError::Case::timedOut: return "The request timed out.";
    case HttpError::Case::cannotConnect: return "Could not connect to the server.";
    case HttpError::Case::tooLarge: return "The server's reply was larger than allowed.";
    case HttpError::Case::tooManyRedirects: return "The server redirected too many times.";
    case HttpError::Case::badURL: return "The address is not a valid web address.";
    case HttpError::Case::connectionLost: return "The connection was lost before the reply was complete.";
    case HttpError::Case::transport: break;
  }
  // Transport, the one case that breaks out of the switch, ends here: detail "x" gives "The
  // network connection failed (x)."
  return detail.empty() ? "The network connection failed." : "The network connection failed (" + detail + ").";
}

}  // namespace

HttpError::HttpError(Case kind, std::string detail) : kind_(kind), message_(describe(kind, detail)) {}

}  // namespace sundrelane
