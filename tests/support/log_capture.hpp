#pragma once
// Captures everything the default spdlog logger writes (at every level) while alive, so a test
// can assert on log lines, or on what must never appear in them.
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace cadenza::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;  // formatted messages, oldest first
  std::string text() const;                // all lines joined with '\n'
  bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  spdlog::level::level_enum previous_level_;
};

}  // namespace cadenza::test
