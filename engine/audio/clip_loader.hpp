#pragma once
// Decodes clips off the main thread. One worker thread takes jobs in order; each result settles
// its task on the main thread through the engine's main-thread queue.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/task.hpp"

namespace engine {

class ClipLoader {
 public:
  explicit ClipLoader(MainThreadQueue& queue);
  // Joins the worker. Tasks still waiting are abandoned (see task.hpp).
  ~ClipLoader();
  ClipLoader(const ClipLoader&) = delete;
  ClipLoader& operator=(const ClipLoader&) = delete;

  // Main thread. `name` empty: the file name without extension.
  Task<ClipPtr> load_file(std::string path, std::string name = {});
  Task<ClipPtr> load_bytes(std::vector<std::uint8_t> bytes, std::string name);
  // Jobs asked for whose result has not been posted to the main thread yet (any thread).
  std::size_t in_flight() const { return in_flight_.load(); }

 private:
  struct Job {
    std::function<Result<ClipPtr>()> work;
    Promise<ClipPtr> promise;
  };
  void run();

  MainThreadQueue& queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::atomic<std::size_t> in_flight_{0};
  std::thread worker_;
};

}  // namespace engine
