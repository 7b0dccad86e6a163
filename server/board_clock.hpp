#pragma once
// The board's idea of "now", in whole UTC seconds. Period stamps, rate limits and the time shown
// on the boards all read it, so tests can move it across a week or month boundary.
//
// The test clock: when the environment variable CADENZA_BOARD_CLOCK_FILE names a file, every
// reading comes from that file (Unix seconds as decimal text). Meant only for tests; the server
// logs a warning when it is in use.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace cadenza::board {

using Seconds = std::chrono::sys_seconds;

class BoardClock {
 public:
  virtual ~BoardClock() = default;
  virtual Seconds Now() const = 0;
};

class SystemClock final : public BoardClock {
 public:
  Seconds Now() const override;
};

// Reads the file on every call; keeps the last good reading while the file is missing or being
// replaced, and the system time until a first good reading.
class FileClock final : public BoardClock {
 public:
  explicit FileClock(std::string path) : path_(std::move(path)) {}
  Seconds Now() const override;

 private:
  std::string path_;
  mutable std::atomic<long long> last_{0};
};

// The test clock when CADENZA_BOARD_CLOCK_FILE is set, else the system clock.
std::unique_ptr<BoardClock> MakeBoardClock();

}  // namespace cadenza::board
