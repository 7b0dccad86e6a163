// cadenza-board: the billboard server. See board_commands.hpp and the README.
#include <charconv>
#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "server/board_commands.hpp"

namespace {

using cadenza::board::BoardSettings;

// "HOST:PORT" into the HTTP options.
std::string ParseListen(const std::string& text, BoardSettings& s) {
  // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:5555" gives "[::1]"
  // and 5555. The result is an error text, empty on success.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return "--listen takes HOST:PORT, as in 127.0.0.1:5555";
  unsigned port = 0;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(begin, end, port);
  // The digits must fill the rest of the text, so "80x", "-1" and a missing port are all refused.
  if (ec != std::errc() || stop != end || port > 65535) return "--listen: the port is not a number from 0 to 65535";
  s.http.host = text.substr(0, colon);
  // An address parser takes IPv6 without brackets, so "[::1]" becomes "::1". A bare "[]" is left
  // as it is.
  if (s.http.host.size() > 2 && s.http.host.front() == '[' && s.http.host.back() == ']')
    s.http.host = s.http.host.substr(1, s.http.host.size() - 2);
  s.http.port = static_cast<uint16_t>(port);
  return {};
}

// Options whose type or unit differs from the settings. The initial values double as the defaults
// in the help text, and Finish converts them into BoardSettings.
struct Flags {
  std::string listen = "127.0.0.1:5555";
  std::string logLevel = "info";
  std::string sqliteSync = "full";
  long retentionDays = 92, intervalMs = 1000, userIntervalSec = 60, idleSec = 30, requestSec = 10;
};

// CLI11 keeps references to these fields and writes them while parsing, so both objects must
// outlive the parse. capture_default_str records the value a field holds now, so defaults have to
// be in place before this call.
void AddServeOptions(CLI::App& app, BoardSettings& s, Flags& f) {
  // CLI11 takes a value from the file only for an option that the command line does not give.
  app.set_config("--config", "", "read options from an INI/TOML file (same names, without the dashes)");
  app.add_option("--listen", f.listen, "address to listen on, HOST:PORT (port 0: any free port)")->capture_default_str();
  app.add_option("--store", s.store, "sqlite:PATH or redis://HOST:PORT")->capture_default_str();
  app.add_option("--log-level", f.logLevel, "trace, debug, info, warn, error or off")->capture_default_str();
  app.add_option("--pack", s.pack, "content pack folder (points ceiling, flags, songs, blocked words)");
  app.add_option("--path", s.http.path, "HTTP path of the billboard")->capture_default_str();
  app.add_option("--threads", s.http.threads, "HTTP threads (0: one per core)")->capture_default_str();
  app.add_option("--redis-workers", s.storeOptions.redisWorkers, "threads writing to Redis")->capture_default_str();
  // The check refuses other words during parsing, so Finish can treat whatever is not "full" as
  // normal.
  app.add_option("--sqlite-sync", f.sqliteSync, "full: fsync every commit; normal: at checkpoints")
      ->check(CLI::IsMember({"full", "normal"}))->capture_default_str();
  app.add_option("--retention-days", f.retentionDays, "days a past week or month stays queryable")->capture_default_str();
  app.add_option("--snapshot-interval-ms", f.intervalMs, "boards rebuilt at most this often (0: before each write's reply)")
      ->capture_default_str();
  app.add_option("--user-interval-sec", f.userIntervalSec, "seconds between two writes of one user id")->capture_default_str();
  app.add_option("--address-rate", s.rate.addressRate, "writes per second per client address (0: no limit)")
      ->capture_default_str();
  app.add_option("--address-burst", s.rate.addressBurst, "burst of writes per client address")->capture_default_str();
  app.add_option("--points-ceiling", s.pointsCeiling, "highest points accepted (0: sum of the pack's AllPoint.json)")
      ->capture_default_str();
  app.add_option("--idle-timeout-sec", f.idleSec, "idle keep-alive connections close after this")->capture_default_str();
  app.add_option("--request-timeout-sec", f.requestSec, "time a client has to send a request or read a reply")
      ->capture_default_str();
}

// Runs after the parse and before the settings are used. Returns an error text, empty when all is
// well; on an error the settings may be partly filled and main exits without using them.
std::string Finish(BoardSettings& s, const Flags& f) {
  if (auto error = ParseListen(f.listen, s); !error.empty()) return error;
  const auto level = spdlog::level::from_str(f.logLevel);
  // from_str returns off for a name it does not know, so off counts as an error unless it was
  // really typed.
  if (level == spdlog::level::off && f.logLevel != "off") return "--log-level '" + f.logLevel + "' is not a level";
  spdlog::set_level(level);
  s.storeOptions.sqliteFullSync = f.sqliteSync == "full";
  s.retention = std::chrono::days(f.retentionDays);
  s.snapshotInterval = std::chrono::milliseconds(f.intervalMs);
  s.rate.userInterval = std::chrono::seconds(f.userIntervalSec);
  s.http.idleTimeout = std::chrono::seconds(f.idleSec);
  s.http.requestTimeout = std::chrono::seconds(f.requestSec);
  // Zero has a meaning for the retention and the intervals, but a time-out of zero would expire at
  // once.
  if (f.retentionDays < 0 || f.intervalMs < 0 || f.userIntervalSec < 0 || f.idleSec <= 0 || f.requestSec <= 0)
    return "durations must not be negative, and the time-outs must be positive";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Logs go to stderr. The logger is replaced before the options are parsed, so later messages
  // share its format.
  spdlog::set_default_logger(spdlog::stderr_color_mt("board"));
  spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
  CLI::App app{"cadenza-board: the billboard server (All, Week and Month boards)"};
  BoardSettings settings;
  Flags flags;
  AddServeOptions(app, settings, flags);
  // Lets the general options follow a subcommand, as in "export --out file --store ...".
  // Subcommands inherit this setting when they are created, so it must come before add_subcommand.
  app.fallthrough();

  std::string out, week, month, importFile;
  std::size_t limit = 150;
  // No subcommand is required; with neither of them given, main goes on to Serve.
  auto* exportCmd = app.add_subcommand("export", "write the boards as a BillboardData file (the pack's board format)");
  exportCmd->add_option("--out", out, "file to write")->required();
  exportCmd->add_option("--week", week, "week to export, as 2026-W52 (default: the current one)");
  exportCmd->add_option("--month", month, "month to export, as 2026-12 (default: the current one)");
  exportCmd->add_option("--limit", limit, "entries per board")->capture_default_str();
  auto* importCmd = app.add_subcommand("import", "seed the store with the players of a BillboardData file");
  importCmd->add_option("file", importFile, "BillboardData file")->required();
  // The macro returns from main by itself, both on a parse error and after printing the help.
  CLI11_PARSE(app, argc, argv);

  if (auto error = Finish(settings, flags); !error.empty()) {
    std::fprintf(stderr, "cadenza-board: %s\n", error.c_str());
    // Exit code 2 marks options that Finish refused, 1 an exception while running.
    return 2;
  }
  try {
    // A subcommand converts to true when it was named on the command line.
    if (*exportCmd) return cadenza::board::Export(settings, out, week, month, limit);
    if (*importCmd) return cadenza::board::Import(settings, importFile);
    return cadenza::board::Serve(settings);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
}
