#pragma once
// A queue of work for the main thread. Any thread may post; only the main thread drains,
// at the start of each frame, so worker threads never touch game state themselves.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  // Any thread.
  void post(std::function<void()> work);

  // Main thread: runs everything posted before the call, in posting order.
  // Work posted while draining runs on the next drain. Returns how many ran.
  std::size_t drain();

  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> incoming_;
  std::vector<std::function<void()>> running_;  // kept to reuse its capacity
};

}  // namespace engine
