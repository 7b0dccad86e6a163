/*
 * Turns the field's nodes into tile records, and a tile into the point where a pointer event must
 * land. A caller scans with UntappedTiles, passes a record's node and isLong to PressPoint, then
 * converts the result with ToWindowPx. Nothing is kept between calls, and the records merely
 * borrow their node and component pointers.
 */
#include "src/gameplay/tile_touch.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/sliders.hpp"

namespace cadenza {

void UntappedTiles(const Sliders& s, std::vector<FieldTile>& out) {
  // Cleared before the null check, so without a field the caller gets an empty list, not the last
  // scan's tiles.
  out.clear();
  if (!s.top) return;
  const engine::Node& field = s.top->node();
  const float fieldY = s.top->anchored_position().y;
  for (std::size_t i = 0; i < field.child_count(); ++i) {
    engine::Node* n = field.child(i);
    if (!n->active_self() || n->destroyed()) continue;
    const std::string& tag = n->tag();
    const bool isLong = tag == kTagLongUnSelected;
    if (!isLong && tag != kTagUnSelected) continue;
    auto* click = n->get_component<ClickOn>();
    auto* rt = n->get_component<engine::RectTransform>();
    if (!click || !rt) continue;
    FieldTile t;
    t.node = n;
    t.click = click;
    t.isLong = isLong;
    t.judgement = rt->local_position().y + fieldY;
    const float x = rt->anchored_position().x;
    float best = INFINITY;
    for (std::size_t l = 0; l < s.lanes.raceLine.size(); ++l) {
      const float d = std::abs(s.lanes.raceLine[l].x - x);
      // The comparison is strict, so the lower lane wins a tie: with centres at -300 and -100, a
      // tile at -200 is 100 from both and keeps lane 0.
      if (d < best) best = d, t.lane = static_cast<int>(l);
    }
    out.push_back(t);
  }
}

engine::Vec2 PressPoint(const engine::Node& tile, bool isLong) {
  auto* rt = tile.get_component<engine::RectTransform>();
  if (!rt) return {};
  if (isLong) {
    const engine::Vec2 p = rt->position();
    return {p.x, p.y - 10.0f};
  }
  return rt->world_rect().center();
}

engine::Vec2 ToWindowPx(engine::Vec2 p) {
  if (!engine::Engine::exists()) return p;
  if (auto* c = engine::Engine::get().find_component<engine::Canvas>()) return c->to_window_px(p);
  return p;
}

}  // namespace cadenza
