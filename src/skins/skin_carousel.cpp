/*
 * Turns a swipe into a current index and sizes the row to match. During a drag each late update
 * compares the content offset with the element spacing and calls Locate as soon as the nearest
 * element changes. When the drag ends, `move` requests one more Locate on the next update, and the
 * content is pinned to the current element only if `ifInCanvas` is set. Locate reads `objs` and
 * the element size, so CollectElements has to run first.
 */
#include "src/skins/skin_carousel.hpp"

#include <cmath>

#include "engine/ui/rect_transform.hpp"

namespace cadenza {

void SkinCarousel::CollectElements() {
  objs.clear();
  if (contentTransform)
    for (std::size_t i = 0; i < contentTransform->node().child_count(); ++i)
      objs.push_back(contentTransform->node().child(i));
  if (!objs.empty()) {
    const engine::Vec2 s = engine::rect_transform_of(*objs.front()).size();
    size_x = s.x;
    size_y = s.y;
  }
}

void SkinCarousel::BeginDrag() {
  isDragging = true;
  originalEleIdx = newEleIdx;
}

void SkinCarousel::EndDrag() {
  isDragging = false;
  move = true;
  OnDragEnded();
}

void SkinCarousel::Locate() {
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const bool current = static_cast<std::int32_t>(i) == newEleIdx;
    engine::Node& el = *objs[i];
    const float scale = current ? 1.0f : 0.85f;
    engine::rect_transform_of(el).set_size_delta({scale * size_x, scale * size_y});
    if (el.child_count() > 0) el.child(0)->set_active(current);
    OnLocated(i, current);
  }
}

std::int32_t SkinCarousel::NearestIndex(float x, float eledis, std::int32_t count) {
  std::int32_t best = 0;
  float bestDist = std::fabs(x);
  for (std::int32_t i = 1; i < count; ++i) {
    const float d = std::fabs(std::fabs(x) - eledis * static_cast<float>(i));
    // The strict comparison keeps the lower index: at spacing 180 and x = -270, elements 1 and 2
    // are both 90 away and 1 stays.
    if (d < bestDist) best = i, bestDist = d;
  }
  return best;
}

void SkinCarousel::late_update(float /*delta_sec*/) {
  if (!contentTransform) return;
  if (!isDragging) {
    if (ifInCanvas) contentTransform->set_anchored_position_x(-eledis * static_cast<float>(newEleIdx));
    if (move) {
      move = false;
      Locate();
    }
    return;
  }
  const float x = contentTransform->anchored_position().x;
  if (x >= 0) return;
  const std::int32_t idx = NearestIndex(x, eledis, static_cast<std::int32_t>(objs.size()));
  if (idx == newEleIdx) return;
  originalEleIdx = newEleIdx;
  newEleIdx = idx;
  Locate();
}

}  // namespace cadenza
