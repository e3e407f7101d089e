#pragma once

#include <chrono>
#include <functional>

namespace orvik::test {

// Runs `work` (which should loop for ever, writing) in a forked child process and kills the child with
// SIGKILL after a random pause of up to a limit, again and again; after each kill it calls `check()`,
// which asserts on what the child left behind and says whether the kill landed inside a write.
//
// It kills at least `minKills` times and goes on until some kill has landed inside a write, but at most
// `maxKills` times. The pause limit starts at `maxPause` and doubles after every eight kills that landed
// outside a write, so a loaded machine (where a child may not even run before its kill) still gets its
// writes cut. A child that ends by itself (`work` returned or threw) is reported as a test failure.
// Returns how many kills landed inside a write. Call from the test's main thread while no other threads run.
int killRepeatedly(int minKills, int maxKills, std::chrono::microseconds maxPause, const std::function<void()>& work,
                   const std::function<bool()>& check);

// How long `work` takes in a forked child, from the fork until the child has ended.
std::chrono::microseconds timeInChild(const std::function<void()>& work);

}  // namespace orvik::test
