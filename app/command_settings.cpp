// `cadenza settings`: where the settings come from and their values, secrets masked.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/commands.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"

namespace {

void setup(CLI::App& root, int& exit_code) {
  auto* cmd = root.add_subcommand("settings", "print the settings in effect (secrets masked)");
  auto data_dir = std::make_shared<std::string>();
  cmd->add_option("--data-dir", *data_dir, "data folder whose settings.json to read");
  cmd->callback([data_dir, &exit_code] {
    std::filesystem::path dir = engine::DataDir::resolve(*data_dir);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    engine::Settings s = engine::Settings::load_default(dir, exe);
    std::printf("# source: %s\n", s.source().empty() ? "(defaults and environment)" : s.source().c_str());
    std::fputs(s.describe().c_str(), stdout);
    exit_code = 0;
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
