// cadenza pack check [DIR]: validates a content pack; exits 1 with one line per problem.
#include <cstdio>
#include <filesystem>

#include "app/commands.hpp"
#include "engine/assets/content_pack.hpp"
#include "src/pack_check/pack_check.hpp"

namespace {

void setup(CLI::App& root, int& exit_code) {
  auto* pack = root.add_subcommand("pack", "content pack tools");
  pack->require_subcommand(1);
  auto* check = pack->add_subcommand("check", "validate a content pack");
  static std::string dir;
  check->add_option("DIR", dir, "pack folder (default: the pack the game would load)");
  check->callback([&exit_code] {
    std::filesystem::path root = dir;
    if (root.empty()) {
      auto found = engine::locate_content_pack();
      if (!found) {
        std::fprintf(stderr, "pack check: no content pack found (set CADENZA_CONTENT_DIR or pass DIR)\n");
        exit_code = 2;
        return;
      }
      root = *found;
    }
    cadenza::PackCheckReport report = cadenza::CheckPack(root);
    for (const auto& p : report.problems) std::fprintf(stderr, "pack check: %s\n", p.c_str());
    std::printf("pack check: %s: %d songs, %d charts, %d language rows, %d flags, %zu problems\n",
                root.string().c_str(), report.songs, report.charts, report.language_rows, report.flags,
                report.problems.size());
    exit_code = report.ok() ? 0 : 1;
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
