/*
 * Decodes MP3 clips on one worker thread and delivers each through a task. Loading queues a job
 * under the mutex and wakes the worker, which takes the oldest, decodes it and posts the result to
 * the main-thread queue, where the promise is settled.
 */
#include "engine/audio/clip_loader.hpp"

#include <optional>

#include "engine/audio/mp3_decoder.hpp"

namespace engine {

// worker_ is the last member, so the mutex, queue and flags exist before run() starts.
ClipLoader::ClipLoader(MainThreadQueue& queue) : queue_(queue), worker_([this] { run(); }) {}

ClipLoader::~ClipLoader() {
  std::deque<Job> abandoned;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Swapped out so the waiting jobs are destroyed after the lock is released and the worker has
    // joined.
    abandoned.swap(jobs_);
  }
  wake_.notify_all();
  worker_.join();
  // The jobs' promises go with them: their tasks are abandoned, not failed.
}

Task<ClipPtr> ClipLoader::load_file(std::string path, std::string name) {
  if (name.empty()) name = clip_name_for_path(path);
  Job job{[path = std::move(path), name = std::move(name)] { return decode_mp3_file(path, name); },
          {}};
  // The task must be taken before the job, and its promise, are moved into the queue.
  Task<ClipPtr> task = job.promise.task();
  {
    // Counting under the lock keeps the worker from decrementing first and wrapping the unsigned
    // count.
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++in_flight_;
  }
  wake_.notify_one();
  return task;
}

Task<ClipPtr> ClipLoader::load_bytes(std::vector<std::uint8_t> bytes, std::string name) {
  Job job{[bytes = std::move(bytes), name = std::move(name)] { return decode_mp3(bytes, name); },
          {}};
  Task<ClipPtr> task = job.promise.task();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++in_flight_;
  }
  wake_.notify_one();
  return task;
}

void ClipLoader::run() {
  for (;;) {
    std::optional<Job> job;  // an idle worker allocates nothing
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Checked before taking a job, so stopping waits at most for the decode already running.
      if (stopping_) return;
      job.emplace(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    // Decoding runs without the lock, so new loads are not held up by it.
    Result<ClipPtr> result = job->work();
    // The promise is only touched on the main thread, when the queue is drained.
    queue_.post([promise = std::move(job->promise), result = std::move(result)]() mutable {
      promise.settle(std::move(result));
    });
    --in_flight_;
  }
}

}  // namespace engine
