/*
 * Forks children to run work that is either killed at a random moment or timed to its end. The
 * parent reaps each child before going on, so check() sees files that the child can no longer
 * change.
 */
#include "support/KillLoop.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>

namespace orvik::test {

int killRepeatedly(int minKills, int maxKills, std::chrono::microseconds maxPause, const std::function<void()>& work,
                   const std::function<bool()>& check) {
  std::mt19937 random(std::random_device{}());
  // The floor lets the doubling below grow the limit even when maxPause is zero.
  auto limit = std::max(maxPause, std::chrono::microseconds(100));
  int kills = 0;
  int cut = 0;
  int missesInARow = 0;
  while (kills < maxKills && (kills < minKills || cut == 0)) {
    const pid_t child = ::fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return cut;
    }
    if (child == 0) {
      // _exit skips the exit handlers and stream flushes inherited from the parent. Status 1 means
      // the work returned, 2 that it threw.
      try {
        work();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, limit.count())(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      ADD_FAILURE() << "the writing child ended by itself with status " << WEXITSTATUS(status);
      return cut;
    }
    ++kills;
    if (check()) {
      ++cut;
      missesInARow = 0;
    } else if (++missesInARow == 8) {
      missesInARow = 0;
      // Doubling stops at two seconds, which bounds the pause before each kill.
      limit = std::min(2 * limit, std::chrono::microseconds(std::chrono::seconds(2)));
    }
  }
  return cut;
}

std::chrono::microseconds timeInChild(const std::function<void()>& work) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  // After a failed fork, child is -1, and waitpid would take that as "any child".
  if (child > 0) ::waitpid(child, &status, 0);
  EXPECT_TRUE(child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the timed child failed";
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
}

}  // namespace orvik::test
