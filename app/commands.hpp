#pragma once
// Sub-commands of `cadenza` register themselves here, one file each (app/command_*.cpp), so adding
// a tool never touches main().
#include <CLI/CLI.hpp>

namespace app {

// `exit_code` is what the process returns when the sub-command ran.
using CommandSetup = void (*)(CLI::App& root, int& exit_code);

bool register_command(CommandSetup setup);

}  // namespace app
