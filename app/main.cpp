// cadenza: the game, and its tools as sub-commands.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/commands.hpp"
#include "app/game_options.hpp"

namespace app {

namespace {
std::vector<CommandSetup>& commands() {
  static std::vector<CommandSetup> list;
  return list;
}
}  // namespace

bool register_command(CommandSetup setup) {
  commands().push_back(setup);
  return true;
}

}  // namespace app

int main(int argc, char** argv) {
  // Results and tool output own standard output; the log goes to standard error.
  spdlog::default_logger()->sinks() = {std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  CLI::App root{"Cadenza: a falling-tiles rhythm game"};
  root.set_version_flag("--version", std::string("cadenza ") + CADENZA_VERSION);
  app::GameOptions options;
  app::add_game_options(root, options);

  int exit_code = 0;
  for (auto setup : app::commands()) setup(root, exit_code);
  root.require_subcommand(0, 1);

  try {
    root.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return root.exit(e);
  }
  if (root.get_subcommands().empty()) return app::run_game(options);
  return exit_code;
}
