#pragma once
// Runs engine frames until a condition holds, for results that arrive from worker threads
// (web requests, file loads) through the main-thread queue. Frames run on the engine's own
// clock (a manual clock in tests); between frames the thread yields so workers can progress.
// A condition that never holds is caught by the test runner's time limit.
#include <cstdint>
#include <functional>

#include "engine/core/engine.hpp"

namespace cadenza::test {

// Returns the number of frames run.
std::uint64_t pump_until(engine::Engine& engine, const std::function<bool()>& done);

// Pumps until the task has settled.
template <class Task>
std::uint64_t pump_until_done(engine::Engine& engine, const Task& task) {
  return pump_until(engine, [&] { return task.done(); });
}

}  // namespace cadenza::test
