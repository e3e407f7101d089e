#include "support/KillLoop.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

namespace orvik::test {

int killRepeatedly(std::chrono::milliseconds budget, std::chrono::microseconds maxPause,
                   const std::function<void()>& work, const std::function<void()>& check) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> pause(0, maxPause.count());
  const auto end = std::chrono::steady_clock::now() + budget;
  int kills = 0;
  while (std::chrono::steady_clock::now() < end) {
    const pid_t child = ::fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return kills;
    }
    if (child == 0) {
      try {
        work();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      ADD_FAILURE() << "the writing child ended by itself with status " << WEXITSTATUS(status);
      return kills;
    }
    ++kills;
    check();
  }
  return kills;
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
  if (child > 0) ::waitpid(child, &status, 0);
  EXPECT_TRUE(child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the timed child failed";
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
}

}  // namespace orvik::test
