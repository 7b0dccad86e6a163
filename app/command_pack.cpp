// cadenza pack check [DIR]: validates a content pack; exits 1 with one line per problem.
// cadenza pack sheet OUT.png [DIR]: renders every cover, skin variant and flag to one PNG.
// cadenza pack allpoint [--out FILE] [DIR]: writes the pack's ceiling table (resources/Json/
// AllPoint.json) from its charts; exits 1 when a chart had to be left out.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/commands.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/storage/atomic_file.hpp"
#include "src/pack_check/all_point.hpp"
#include "src/pack_check/contact_sheet.hpp"
#include "src/pack_check/pack_check.hpp"

namespace {

// A given DIR is returned as it stands, without checking that it exists; only an empty one starts
// the search. When the search fails the reason is printed here, so callers just turn the empty
// result into exit status 2.
std::optional<std::filesystem::path> pack_root(const std::string& dir) {
  if (!dir.empty()) return std::filesystem::path(dir);
  auto found = engine::locate_content_pack();
  if (!found) std::fprintf(stderr, "pack: %s (or pass DIR)\n", engine::content_pack_not_found_message().c_str());
  return found;
}

// Draws the sheet as a single frame without a window: the scene is registered, loaded and stepped
// once, and the status tells whether the screenshot succeeded. The screen size is set to the same
// 1080 by 2340 as the backend before the scene is loaded.
int render_sheet(const std::filesystem::path& root, const std::string& out) {
  constexpr int kWidth = 1080, kHeight = 2340;  // the reference canvas, one pixel per unit
  engine::Device::get().set_screen_size(kWidth, kHeight);
  engine::RectTransform::invalidate_all();
  engine::ManualClock clock;
  engine::Engine eng(clock);
  engine::HeadlessBackend backend(kWidth, kHeight);
  engine::RenderSystem render(backend);
  render.attach(eng);
  engine::Assets assets(root);
  render.fonts().load_font_list(root / "resources/Font/fonts.json");
  cadenza::RegisterContactSheetScene(eng, root);
  eng.load_scene_now(cadenza::kContactSheetScene);
  // The request has to come before the step, because the one frame that can serve it is drawn
  // there.
  render.request_screenshot(out);
  eng.step();
  return render.last_screenshot_ok() ? 0 : 1;
}

// Charts that fail are listed on stderr but do not stop the write. With 40 ceilings and 2 problems
// the file is written with the 40, and the status is still 1.
int write_all_point(const std::filesystem::path& root, std::string out) {
  const cadenza::AllPointTable table = cadenza::CalculateAllTotalPoint(root);
  for (const auto& p : table.problems) std::fprintf(stderr, "pack allpoint: %s\n", p.c_str());
  // Returning before the write leaves a table already at the target untouched.
  if (table.dic.empty()) {
    std::fprintf(stderr, "pack allpoint: no chart could be read; nothing written\n");
    return 1;
  }
  // out is a by-value copy, so filling in the default leaves the caller's option string as it was.
  if (out.empty()) out = (root / "resources/Json/AllPoint.json").string();
  std::string error;
  if (!engine::write_file_atomic(out, cadenza::AllPointText(table), &error)) {
    std::fprintf(stderr, "pack allpoint: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("pack allpoint: %zu ceilings, total %lld, written to %s\n", table.dic.size(),
              static_cast<long long>(table.total), out.c_str());
  return table.problems.empty() ? 0 : 1;
}

void setup(CLI::App& root, int& exit_code) {
  auto* pack = root.add_subcommand("pack", "content pack tools");
  pack->require_subcommand(1);
  auto* check = pack->add_subcommand("check", "validate a content pack");
  // Static because the parser keeps a reference to the string and the callback reads it after
  // setup has returned. Being static, it needs no capture in the lambda.
  static std::string dir;
  check->add_option("DIR", dir, "pack folder (default: the pack the game would load)");
  check->callback([&exit_code] {
    auto found = pack_root(dir);
    if (!found) {
      exit_code = 2;
      return;
    }
    const std::filesystem::path& root = *found;
    cadenza::PackCheckReport report = cadenza::CheckPack(root);
    for (const auto& p : report.problems) std::fprintf(stderr, "pack check: %s\n", p.c_str());
    std::printf("pack check: %s: %d songs, %d charts, %d language rows, %d flags, %zu problems\n",
                root.string().c_str(), report.songs, report.charts, report.language_rows, report.flags,
                report.problems.size());
    // Status 1 is for a pack that was checked and did not pass; 2 above means none was located.
    exit_code = report.ok() ? 0 : 1;
  });

  auto* sheet = pack->add_subcommand("sheet", "render every cover, skin variant and flag to one PNG");
  // Each sub-command has strings of its own, so one's DIR or output never lands in another's.
  static std::string out, sheet_dir;
  sheet->add_option("OUT", out, "PNG to write")->required();
  sheet->add_option("DIR", sheet_dir, "pack folder (default: the pack the game would load)");
  sheet->callback([&exit_code] {
    auto root = pack_root(sheet_dir);
    exit_code = root ? render_sheet(*root, out) : 2;
  });

  auto* allpoint = pack->add_subcommand("allpoint", "write every song's maximum score (resources/Json/AllPoint.json)");
  static std::string allpoint_out, allpoint_dir;
  allpoint->add_option("--out", allpoint_out, "file to write (default: the pack's resources/Json/AllPoint.json)");
  allpoint->add_option("DIR", allpoint_dir, "pack folder (default: the pack the game would load)");
  allpoint->callback([&exit_code] {
    auto root = pack_root(allpoint_dir);
    exit_code = root ? write_all_point(*root, allpoint_out) : 2;
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
