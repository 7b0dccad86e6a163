/*
 * Sizes a list of pages from this node's own rectangle, choosing the rule by each page's node
 * name, and then scales two further lists from the device's screen size. The top bar may also be
 * inset by the safe area, which is converted from pixels to canvas units on the way.
 */
#include "src/ui/size_manager.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

namespace {
// The canvas a rectangle lays out in: its reference height is the canvas scaler's.
float reference_height_for(const engine::Node& n) {
  // The search starts at the node itself, so a canvas on the same node wins over one higher up.
  for (const engine::Node* p = &n; p; p = p->parent())
    if (const auto* c = p->get_component<engine::Canvas>()) return c->reference_size.y;
  return engine::Canvas::kReferenceSize.y;
}

float anchored_y(const engine::Node* n) {
  if (!n) return 0.0f;
  const auto* rt = n->get_component<engine::RectTransform>();
  return rt ? rt->anchored_position().y : 0.0f;
}
}  // namespace

float SizeManager::ScaleFor(float w, float h) {
  // The cap of 1 lets small screens shrink things but never enlarges them: 1080 x 1920 gives
  // min(1, 0.814, 1) = 0.814.
  return std::min({w / kReferenceWidth, h / kReferenceHeight, 1.0f});
}

void SizeManager::Apply() {
  engine::RectTransform& self = engine::rect_transform_of(node());
  const engine::Vec2 size = self.size();
  const float width = size.x, height = size.y;
  const float bottom_bar = btmItem ? btmItem->size().y : 0.0f;

  for (engine::RectTransform* rt : list) {
    if (!rt) continue;
    const std::string& name = rt->node().name();
    if (name == "ScrollView" || name == "Search") {
      // Pages above the bottom bar: shorter by the bar, shifted by their own and their parent's offsets.
      float h = height - bottom_bar + rt->anchored_position().y + anchored_y(rt->node().parent());
      // With height 2359, a bar of 200, an own y of -100 and a parent y of 0, the page becomes
      // 2359 - 200 - 100 = 2059 high.
      rt->set_size_delta({width, h});
    } else if (name == "TopItems") {
      // The top bar takes the full width but keeps the height it already has.
      rt->set_size_delta({width, rt->size_delta().y});
      if (ifApply) ApplySafeArea(*rt);
    } else {
      rt->set_size_delta({width, height});
    }
  }

  const engine::Device& d = engine::Device::get();
  // The scale comes from screen pixels, not from the layout size used above. Each loop changes one
  // axis and keeps the other.
  const float s = ScaleFor(static_cast<float>(d.screen_width()), static_cast<float>(d.screen_height()));
  for (engine::RectTransform* rt : needToScaleX)
    if (rt) rt->set_scale({s, rt->scale().y});
  for (engine::RectTransform* rt : needToScaleY)
    if (rt) rt->set_scale({rt->scale().x, s});
}

void SizeManager::ApplySafeArea(engine::RectTransform& top_bar) {
  const engine::Device& d = engine::Device::get();
  const float H = static_cast<float>(d.screen_height());
  const engine::ScreenRect safe = d.safe_area();
  const float R = reference_height_for(top_bar.node());
  if (H <= 0) {
    bottomUnits = topUnits = 0;  // no screen yet: nothing to inset
    return;
  }
  bottomUnits = safe.y / H * R;
  // The top inset is what remains above the safe area. For H = 2400, safe y = 60, safe height =
  // 2220 and R = 2359, the bottom is 60 / 2400 * 2359 = 58.975 and the top is 120 / 2400 * 2359 =
  // 117.95.
  topUnits = (H - (safe.y + safe.height)) / H * R;
  engine::Vec2 upper = top_bar.offset_max();
  top_bar.set_offset_max({upper.x, -topUnits});
}

}  // namespace cadenza
