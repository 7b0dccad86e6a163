/*
 * Swaps posted work into a second vector under the lock, then runs it unlocked.
 */
#include "engine/core/main_thread_queue.hpp"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  incoming_.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
  {
    std::lock_guard lock(mutex_);
    if (incoming_.empty()) return 0;
    running_.swap(incoming_);
  }
  // The lock is released by now, so work may call post without deadlocking.
  for (auto& work : running_) work();
  std::size_t ran = running_.size();
  running_.clear();
  return ran;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return incoming_.size();
}

}  // namespace engine
