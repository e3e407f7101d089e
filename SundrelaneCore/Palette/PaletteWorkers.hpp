#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

namespace sundrelane {

// How many workers share `items` items of palette work: one per core, each with at least `least` items.
inline std::size_t paletteWorkers(std::size_t items, std::size_t least) {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(1, items / least));
}

// Runs `work(worker)` for each worker number below `workers`: number 0 on this thread, the others on threads
// of their own. Returns when every one has returned, passing on a worker's failure.
template <class Work>
void onPaletteWorkers(std::size_t workers, const Work& work) {
  std::vector<std::future<void>> running;
  for (std::size_t worker = 1; worker < workers; ++worker)
    running.push_back(std::async(std::launch::async, [&work, worker] { work(worker); }));
  work(std::size_t{0});
  for (std::future<void>& done : running) done.get();
}

}  // namespace sundrelane
