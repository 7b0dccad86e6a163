/*
 * Walks from the node's parent to the root, intersecting enabled masks' world rectangles. A node's
 * own mask does not clip it, and a rotated mask clips by its bounding box.
 */
#include "engine/ui/rect_mask.hpp"

#include "engine/core/node.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

std::optional<Rect> clip_rect_for(const Node& node) {
  std::optional<Rect> clip;
  for (const Node* n = node.parent(); n; n = n->parent()) {
    const RectMask* m = n->get_component<RectMask>();
    if (!m || !m->enabled()) continue;
    const RectTransform* rt = n->get_component<RectTransform>();
    if (!rt) continue;
    Rect r = rt->world_rect();
    clip = clip ? clip->intersect(r) : r;
  }
  return clip;
}

}  // namespace engine
