// `cadenza analytics tail [--data-dir DIR] [-n N]`: the last analytics lines the publisher layer
// wrote (one JSON object per line: time, kind, name, level, items).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "src/sdk/analytics_log.hpp"

namespace {

// The callback runs during parsing, after setup has returned, so the option values live in shared
// pointers that the lambda copies. exit_code is captured by reference and must outlive the parse.
void setup(CLI::App& root, int& exit_code) {
  auto* cmd = root.add_subcommand("analytics", "analytics written by the publisher layer");
  cmd->require_subcommand(1);
  auto* tail = cmd->add_subcommand("tail", "print the last analytics lines");
  auto data_dir = std::make_shared<std::string>();
  auto count = std::make_shared<std::size_t>(10);
  tail->add_option("--data-dir", *data_dir, "data folder whose analytics log to read");
  tail->add_option("-n", *count, "number of lines (0: all)")->capture_default_str();
  tail->callback([data_dir, count, &exit_code] {
    std::filesystem::path dir = engine::DataDir::resolve(*data_dir);
    std::error_code ec;
    // With ec passed, a failed read_symlink gives an empty path instead of throwing, and its
    // parent is empty too; the command then goes on with an empty exe folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    engine::Settings::set_current(engine::Settings::load_default(dir, exe));
    std::filesystem::path file = cadenza::AnalyticsLog::DefaultPath(dir);
    // An error while checking also yields false here, so it ends like a missing log: a message and
    // exit status 1.
    if (!std::filesystem::exists(file, ec)) {
      std::fprintf(stderr, "no analytics log at %s\n", file.c_str());
      exit_code = 1;
      return;
    }
    for (auto& line : cadenza::AnalyticsLog::Tail(file, *count)) std::printf("%s\n", line.c_str());
    exit_code = 0;
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
