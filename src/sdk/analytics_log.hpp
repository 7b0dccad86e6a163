#pragma once
// The publisher layer's analytics back end: every event and user property becomes one JSON line
// in a file of the data folder:
//   {"time":"2026-12-23T05:30:00.123Z","kind":"event","name":"level","level":10,"items":{...}}
//   {"time":"...","kind":"user_property","name":"","level":-1,"items":{"language":"Spanish"}}
// Lines are appended with one write each and flushed, so a crash loses at most the line being
// written; a torn last line is skipped when reading. Main thread for writing; reading is a
// plain file read (tools).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/sdk/sdk_types.hpp"

namespace cadenza {

class AnalyticsLog {
 public:
  // Settings: "analytics_log_backend" ("jsonl" writes the file, "none" writes nothing) and
  // "analytics_log_file" (relative to the data folder).
  static constexpr const char* kDefaultFile = "analytics/events.jsonl";

  // The file of the current settings and data folder.
  static std::filesystem::path DefaultPath(const std::filesystem::path& dataDir);
  static bool EnabledBySettings();

  explicit AnalyticsLog(std::filesystem::path file);

  // Wall-clock source (UTC, milliseconds since the epoch); replaceable for tests.
  std::function<long long()> now_ms;

  bool WriteEvent(const std::string& name, const KVItems& items, EventLevel level);
  bool WriteUserProperty(const KVItems& items);
  const std::filesystem::path& file() const { return file_; }

  // The last `n` complete, well-formed lines of a log (all when n is 0), oldest first.
  static std::vector<std::string> Tail(const std::filesystem::path& file, std::size_t n);
  // "2026-12-23T05:30:00.123Z"
  static std::string FormatUtc(long long ms);

 private:
  bool Append(const std::string& line);
  std::filesystem::path file_;
};

}  // namespace cadenza
