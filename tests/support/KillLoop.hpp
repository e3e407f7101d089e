#pragma once

#include <chrono>
#include <functional>

namespace orvik::test {

// Runs `work` (which should loop for ever, writing) in a forked child process and kills the child with
// SIGKILL after a random pause of up to `maxPause`, again and again until `budget` has passed; after each
// kill it calls `check()`, which asserts on what the child left behind. A child that ends by itself
// (`work` returned or threw) is reported as a test failure. Returns how many children were killed.
// Call from the test's main thread while no other threads run.
int killRepeatedly(std::chrono::milliseconds budget, std::chrono::microseconds maxPause,
                   const std::function<void()>& work, const std::function<void()>& check);

// How long `work` takes in a forked child, from the fork until the child has ended.
std::chrono::microseconds timeInChild(const std::function<void()>& work);

}  // namespace orvik::test
