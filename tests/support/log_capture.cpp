/*
 * Adds a 4096-entry ring buffer sink to spdlog's default logger for the object's lifetime, then
 * detaches it and restores the earlier level.
 */
#include "tests/support/log_capture.hpp"

#include <algorithm>

namespace cadenza::test {

LogCapture::LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)) {
  sink_->set_pattern("[%l] %v");
  auto logger = spdlog::default_logger();
  previous_level_ = logger->level();
  logger->set_level(spdlog::level::trace);
  logger->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto logger = spdlog::default_logger();
  auto& sinks = logger->sinks();
  // Matches by pointer, so only this object's sink goes and the others keep their order.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  logger->set_level(previous_level_);
}

std::vector<std::string> LogCapture::lines() const { return sink_->last_formatted(); }

std::string LogCapture::text() const {
  std::string out;
  for (auto& line : lines()) {
    out += line;
    if (out.empty() || out.back() != '\n') out += '\n';
  }
  return out;
}

}  // namespace cadenza::test
