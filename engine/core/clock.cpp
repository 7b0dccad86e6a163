/*
 * Counts seconds from construction; subtracting whole nanoseconds before converting to double
 * keeps short intervals precise however large the steady clock's own count is.
 */
#include "engine/core/clock.hpp"

#include <chrono>

namespace engine {

namespace {
long long steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : start_ns_(steady_ns()) {}

double RealClock::now_sec() { return static_cast<double>(steady_ns() - start_ns_) * 1e-9; }

}  // namespace engine
