/*
 * Supplies the board's current time, from the system clock or from a test file chosen by an
 * environment variable that is looked up when the clock is made.
 */
#include "server/board_clock.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <spdlog/spdlog.h>

namespace cadenza::board {

Seconds SystemClock::Now() const {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

Seconds FileClock::Now() const {
  std::ifstream in(path_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be one number: "1700000000\n" is taken, while "17x", an empty file
  // or an overflowing value leaves last_ alone.
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) last_ = value;
  long long seen = last_;
  // Zero means no reading yet, so a file holding 0 also gives system time.
  if (seen == 0) return SystemClock().Now();
  return Seconds(std::chrono::seconds(seen));
}

std::unique_ptr<BoardClock> MakeBoardClock() {
  if (const char* file = std::getenv("CADENZA_BOARD_CLOCK_FILE"); file && *file) {
    spdlog::warn("test clock in use: the time comes from {}", file);
    return std::make_unique<FileClock>(file);
  }
  return std::make_unique<SystemClock>();
}

}  // namespace cadenza::board
