#pragma once

#include <chrono>

#include "Platform/HttpSession.hpp"

// The session settings of the cloud model clients. No redirects are followed (a 3xx reaches the client,
// which treats it as a bad status) and no cookies are kept, so an API key never goes to a host the user did
// not choose. The system's proxy settings apply. Any thread.
namespace sundrelane::CloudSession {

// Idle time-out 300 seconds; requests set their own 60 seconds.
const HttpSession& shared();

// The same settings with idle time-out `timeout`.
HttpSession make(std::chrono::seconds timeout);

}  // namespace sundrelane::CloudSession
