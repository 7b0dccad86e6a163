/*
 * Steps the engine on the calling thread; a condition already true at entry runs zero frames.
 */
#include "tests/support/pump.hpp"

#include <thread>

namespace cadenza::test {

std::uint64_t pump_until(engine::Engine& engine, const std::function<bool()>& done) {
  std::uint64_t frames = 0;
  while (!done()) {
    engine.step();
    ++frames;
    if (!done()) std::this_thread::yield();
  }
  return frames;
}

}  // namespace cadenza::test
