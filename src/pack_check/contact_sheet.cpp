/*
 * Registers a scene that lays out a pack's covers, skin sprites and flags as three titled grids on
 * one tall canvas. When the scene is built, resource names are resolved to files, and SheetBuilder
 * places them from the top down. Its headings and grids share one falling cursor, so the order of
 * the calls is the order on the screen.
 */
#include "src/pack_check/contact_sheet.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/content_pack.hpp"
#include "engine/assets/image_info.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

namespace {

using engine::Node;
using engine::Rect;

constexpr float kWidth = 1080;
constexpr float kHeight = 2340;
constexpr float kMargin = 24;
constexpr float kHeadingHeight = 56;

// A child placed by its lower-left corner in canvas units (y up).
Node& place(Node& parent, const std::string& name, Rect r) {
  Node& n = parent.add_child(name);
  engine::RectTransform& rt = engine::rect_transform_of(n);
  // With both anchors on the parent's lower-left corner, the position is measured from there and
  // the size delta is the full size.
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0, 0});
  rt.set_anchored_position({r.x, r.y});
  rt.set_size_delta({r.width, r.height});
  return n;
}

// Keeps top_ as the lower edge of what has been placed so far; heading and grid both move it down
// before the next block is placed.
class SheetBuilder {
 public:
  explicit SheetBuilder(Node& root) : root_(root) {}

  void heading(const std::string& title) {
    top_ -= kHeadingHeight;
    auto& t = place(root_, "Heading " + title, {kMargin, top_, kWidth - 2 * kMargin, kHeadingHeight})
                  .add_component<engine::Text>(title);
    t.font_size = 36;
    t.color = {0.95f, 0.9f, 0.75f, 1};
  }

  // Lays the pictures out left to right in cells of `cell` units, wrapping at the margin.
  // Missing files (an optional sprite a skin does not have) are skipped.
  void grid(const std::vector<std::filesystem::path>& files, float cell) {
    // The usable width is 1080 - 48 = 1032, so cells of 112 give 9 columns and cells of 86 give
    // 12. A cell wider than 1032 would give 0 columns and break the divisions below.
    const int columns = static_cast<int>((kWidth - 2 * kMargin) / cell);
    int i = 0;
    for (const auto& file : files) {
      auto info = engine::image_info_file(file);
      if (!info) continue;
      const float x = kMargin + static_cast<float>(i % columns) * cell;
      // y is the cell's lower edge, hence the + 1: the first row of 112-unit cells starts 112
      // below top_.
      const float y = top_ - static_cast<float>(i / columns + 1) * cell;
      auto& img = place(root_, file.stem().string(), {x + 2, y + 2, cell - 4, cell - 4})
                      .add_component<engine::Image>(engine::Sprite::whole(
                          "file:" + file.string(), static_cast<float>(info->width), static_cast<float>(info->height)));
      img.preserve_aspect = true;
      // Advances for drawn pictures alone, so a skipped file leaves no hole in the grid.
      ++i;
    }
    // Rounds up to whole rows: 10 pictures in 9 columns take (10 + 8) / 9 = 2 rows. With no
    // pictures, just the gap of 8 is used.
    top_ -= static_cast<float>((i + columns - 1) / columns) * cell + 8;
  }

 private:
  Node& root_;
  float top_ = kHeight - kMargin;
};

std::vector<std::filesystem::path> resources(const engine::ContentPack& pack, const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> out;
  for (const auto& p : paths)
    if (auto f = pack.resource_file(p)) out.push_back(*f);
  return out;
}

std::vector<std::string> skin_sprites() {
  std::vector<std::string> out;
  for (const std::string skin : {"默认皮肤", "电玩城", "青蛙王子", "羽音"}) {
    for (int k = 1; k <= 3; ++k) {
      const std::string v = "皮肤/" + skin + "/" + std::to_string(k) + "/";
      // Both short tile names are tried because a variant may have either one; resources() drops
      // the names that do not resolve.
      for (const char* name : {"背景", "短方块", "短方块1", "长方块/长方块", "长方块/点击效果", "判定线",
                               "perfect弹窗", "great弹窗", "miss弹窗"})
        out.push_back(v + name);
    }
  }
  return out;
}

}  // namespace

void RegisterContactSheetScene(engine::Engine& engine, const std::filesystem::path& pack_root) {
  // pack_root is captured by copy because the builder can run after this function has returned.
  engine.register_scene(kContactSheetScene, [pack_root](engine::Scene& scene) {
    engine::ContentPack pack(pack_root);
    Node& root = scene.create("Canvas");
    root.add_component<engine::Canvas>();
    Node& bg = root.add_child("Background");
    auto& bg_rt = engine::rect_transform_of(bg);
    bg_rt.set_anchors({0, 0}, {1, 1});
    bg_rt.set_size_delta({0, 0});
    bg.add_component<engine::Image>().color = {0.08f, 0.08f, 0.12f, 1};

    SheetBuilder sheet(root);
    std::vector<std::filesystem::path> covers = resources(pack, {"歌曲列表/DefaultCover"});
    std::vector<std::filesystem::path> served;
    for (const auto& entry : std::filesystem::directory_iterator(pack.web_dir() / "fm"))
      if (entry.path().extension() == ".png") served.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the sheet the same from run to run.
    std::sort(served.begin(), served.end());
    covers.insert(covers.end(), served.begin(), served.end());
    sheet.heading("Covers");
    sheet.grid(covers, 112);
    sheet.heading("Skins: 4 skins x 3 variants (background, tiles, line, pop-ups)");
    sheet.grid(resources(pack, skin_sprites()), 86);
    sheet.heading("Flags");
    sheet.grid(resources(pack, pack.resource_paths("22排行-切图/国旗")), 52);
  });
}

}  // namespace cadenza
