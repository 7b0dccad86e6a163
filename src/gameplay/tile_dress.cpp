/*
 * Applies a skin record's sprites and colour to tiles, finding the parts of a long tile by child
 * name and its sprites by their position in the record's list. Parts or sprites that are absent
 * are skipped and keep what they had. CopyDress carries the result from a template to a built
 * tile.
 */
#include "src/gameplay/tile_dress.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

namespace {

void set_sprite(engine::Node* n, const engine::Sprite& s, bool native = false) {
  if (!n) return;
  if (auto* img = n->get_component<engine::Image>()) {
    img->sprite = s;
    // Only the width follows the sprite; the height stays as laid out.
    if (native) {
      if (auto* rt = n->get_component<engine::RectTransform>(); rt && !s.empty())
        rt->set_size_with_current_anchors(engine::RectTransform::Axis::Horizontal, s.native_size.x);
    }
  }
}

}  // namespace

void DressLightTile(engine::Node& tile, const SkinInfo& rec, std::mt19937& rng) {
  // The check also guards the range below: size() - 1 would wrap round on an empty list.
  if (!rec.lightPrefab.empty()) {
    std::uniform_int_distribution<std::size_t> pick(0, rec.lightPrefab.size() - 1);
    set_sprite(&tile, rec.lightPrefab[pick(rng)]);
  }
  if (tile.child_count() > 0)
    if (auto* img = tile.child(0)->get_component<engine::Image>()) img->color = rec.color;
}

void DressLongTile(engine::Node& tile, const SkinInfo& rec, float sliderWidth, float lineInset) {
  const auto& s = rec.longPrefab;
  if (s.size() > 0) set_sprite(&tile, s[0]);
  if (engine::Node* line = tile.find_path("line")) {
    if (s.size() > 1) set_sprite(line, s[1]);
    if (auto* rt = line->get_component<engine::RectTransform>()) {
      // Read before the anchors change, since the size depends on them.
      const float w = s.size() > 1 && !s[1].empty() ? s[1].native_size.x : rt->size().x;
      rt->set_anchors({0.5f, 0.0f}, {0.5f, 1.0f});
      rt->set_offset_min({-w * 0.5f, sliderWidth});
      // On a tile 1000 high with sliderWidth 250 and lineInset 235, the line runs from 250 to 765.
      rt->set_offset_max({w * 0.5f, -lineInset});
    }
  }
  if (engine::Node* point = tile.find_path("point")) {
    if (s.size() > 2) {
      set_sprite(point, s[2], true);
      if (auto* img = point->get_component<engine::Image>()) img->type = engine::Image::Type::Sliced;
    }
  }
  if (s.size() > 3) set_sprite(tile.find_path("img"), s[3]);
  if (rec.ifPressImg) set_sprite(tile.find_path("ClickImage"), rec.longPrefabPress, true);
}

// Copies sprite, colour and type but no sizes, and skips children that `to` lacks.
void CopyDress(const engine::Node& from, engine::Node& to) {
  if (auto* a = from.get_component<engine::Image>())
    if (auto* b = to.get_component<engine::Image>()) {
      b->sprite = a->sprite;
      b->color = a->color;
      b->type = a->type;
    }
  for (std::size_t i = 0; i < from.child_count(); ++i) {
    const engine::Node& fc = *from.child(i);
    if (engine::Node* tc = to.find_path(fc.name())) CopyDress(fc, *tc);
  }
}

}  // namespace cadenza
