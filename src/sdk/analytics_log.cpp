/*
 * Turns events and user properties into JSON lines and appends them to one file, and reads such a
 * file back. WriteEvent and WriteUserProperty build records with the same five keys and pass them
 * to Append, which opens and closes the file on every call, so no descriptor is held between
 * lines. Tail works on a path alone and needs no AnalyticsLog object.
 */
#include "src/sdk/analytics_log.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>

#include "engine/storage/settings.hpp"

namespace cadenza {

std::filesystem::path AnalyticsLog::DefaultPath(const std::filesystem::path& dataDir) {
  std::filesystem::path rel = engine::Settings::current().get_string("analytics_log_file", kDefaultFile);
  return rel.is_absolute() ? rel : dataDir / rel;
}

// An unknown backend name counts as off, with a warning; an unset one means "jsonl".
bool AnalyticsLog::EnabledBySettings() {
  std::string backend = engine::Settings::current().get_string("analytics_log_backend", "jsonl");
  if (backend == "jsonl") return true;
  if (backend != "none") spdlog::warn("analytics_log_backend {} unknown; nothing is written", backend);
  return false;
}

AnalyticsLog::AnalyticsLog(std::filesystem::path file) : file_(std::move(file)) {
  now_ms = [] {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  };
}

std::string AnalyticsLog::FormatUtc(long long ms) {
  // Splits the time into whole seconds and a rest: 1500 ms is second 1 with ".500".
  std::time_t sec = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&sec, &tm);
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
}

bool AnalyticsLog::WriteEvent(const std::string& name, const KVItems& items, EventLevel level) {
  nlohmann::json j;
  j["time"] = FormatUtc(now_ms());
  j["kind"] = "event";
  j["name"] = name;
  j["level"] = static_cast<int>(level);
  j["items"] = items.ToJsonObject();
  // Indent -1 keeps the record on one line, and line breaks inside strings are escaped. The
  // replace handler substitutes invalid UTF-8 where dump would otherwise throw.
  return Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool AnalyticsLog::WriteUserProperty(const KVItems& items) {
  nlohmann::json j;
  j["time"] = FormatUtc(now_ms());
  j["kind"] = "user_property";
  j["name"] = "";
  j["level"] = -1;
  j["items"] = items.ToJsonObject();
  return Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool AnalyticsLog::Append(const std::string& line) {
  std::error_code ec;
  // The error code is not examined: if the folder is missing, the open below fails and reports it.
  std::filesystem::create_directories(file_.parent_path(), ec);
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    spdlog::error("analytics log {} cannot be opened: {}", file_.string(), std::strerror(errno));
    return false;
  }
  // One write per line: concurrent appenders never interleave inside a line.
  std::string out = line + "\n";
  ssize_t n = ::write(fd, out.data(), out.size());
  // A short write counts as failure too, though part of the line may be in the file.
  bool ok = n == static_cast<ssize_t>(out.size());
  if (!ok) spdlog::error("analytics log {} write failed: {}", file_.string(), std::strerror(errno));
  ::close(fd);
  return ok;
}

std::vector<std::string> AnalyticsLog::Tail(const std::filesystem::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::deque<std::string> keep;
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // no line feed after it: a line still being written, or torn
    // With exceptions turned off, a malformed line parses to a discarded value, which is not an
    // object and is skipped.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    keep.push_back(line);
    // Keeps a sliding window: with n = 2, lines a, b, c leave b and c.
    if (n != 0 && keep.size() > n) keep.pop_front();
  }
  return {keep.begin(), keep.end()};
}

}  // namespace cadenza
