#pragma once

#include <functional>
#include <optional>

namespace orvik::test {

// The error of type `Error` that `action` throws, or nothing when it throws none; any other exception
// goes through to the test.
template <class Error>
std::optional<Error> errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace orvik::test
