/*
 * Fills in one HttpSession by value and keeps a single 300-second copy, built once, on first use,
 * even when threads race for it.
 */
#include "Models/CloudSession.hpp"

namespace sundrelane::CloudSession {

HttpSession make(std::chrono::seconds timeout) {
  HttpSession session;
  session.requestTimeout = timeout;
  session.resourceTimeout = std::chrono::seconds(0);
  session.followRedirects = false;
  session.useProxy = true;
  return session;
}

const HttpSession& shared() {
  static const HttpSession session = make(std::chrono::seconds(300));
  return session;
}

}  // namespace sundrelane::CloudSession
