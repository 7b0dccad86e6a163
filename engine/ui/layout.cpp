/*
 * Sizes and places nodes in one pass from the top of a tree down. gather collects the enabled
 * fitters and groups, run sorts them by depth, and each then fits or arranges its node. Parents go
 * first because arranging a group writes the rectangles its children's own layout reads. Preferred
 * sizes are measured by recursion between preferred_size_of and LayoutGroup::preferred_size, so
 * they do not wait for the children to be arranged.
 */
#include "engine/core/engine.hpp"
#include "engine/ui/layout.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
bool in_layout(const Node& n) {
  if (!n.active_self() || n.destroyed()) return false;
  const LayoutElement* le = n.get_component<LayoutElement>();
  // A disabled LayoutElement is ignored, so its ignore_layout flag has no effect.
  return !(le && le->enabled() && le->ignore_layout);
}

int depth_of(const Node& n) {
  int d = 0;
  for (const Node* p = n.parent(); p; p = p->parent()) ++d;
  return d;
}

float flexible(const Node& n, bool vertical) {
  const LayoutElement* le = n.get_component<LayoutElement>();
  if (!le || !le->enabled()) return 0;
  return std::max(0.0f, vertical ? le->flexible_height : le->flexible_width);
}
}  // namespace

// Each axis is settled on its own: a LayoutElement that sets only the width still takes its height
// from the content.
Vec2 preferred_size_of(const Node& node) {
  Vec2 out;
  bool have_x = false, have_y = false;
  if (const LayoutElement* le = node.get_component<LayoutElement>(); le && le->enabled()) {
    if (le->preferred_width >= 0) out.x = le->preferred_width, have_x = true;
    if (le->preferred_height >= 0) out.y = le->preferred_height, have_y = true;
  }
  // Skips measuring the content when neither axis needs it.
  if (have_x && have_y) return out;
  Vec2 inner;
  if (const LayoutGroup* g = node.get_component<LayoutGroup>(); g && g->enabled()) {
    inner = g->preferred_size();
  } else if (const Text* t = node.get_component<Text>(); t && t->enabled()) {
    inner = t->preferred_size();
  } else if (const Image* im = node.get_component<Image>(); im && im->enabled() && !im->sprite.empty()) {
    inner = im->sprite.native_size;
  }
  if (!have_x) out.x = inner.x;
  if (!have_y) out.y = inner.y;
  return out;
}

// Sums the children along the main axis and takes the largest across it. Two children of 50x20 and
// 100x30 in a horizontal group with spacing 10 give 160x30 before padding.
Vec2 LayoutGroup::preferred_size() const {
  const bool v = vertical();
  float main = 0, cross = 0;
  int count = 0;
  const Node& n = node();
  for (std::size_t i = 0; i < n.child_count(); ++i) {
    const Node& c = *n.child(i);
    if (!in_layout(c)) continue;
    Vec2 p = preferred_size_of(c);
    main += v ? p.y : p.x;
    cross = std::max(cross, v ? p.x : p.y);
    ++count;
  }
  if (count > 1) main += spacing * static_cast<float>(count - 1);
  float w = (v ? cross : main) + padding.left + padding.right;
  float h = (v ? main : cross) + padding.top + padding.bottom;
  return {w, h};
}

void LayoutGroup::arrange() {
  const bool v = vertical();
  Node& n = node();
  RectTransform& self = rect_transform_of(n);
  const Vec2 box = self.size();
  const float inner_w = box.x - padding.left - padding.right;
  const float inner_h = box.y - padding.top - padding.bottom;
  const float main_avail = v ? inner_h : inner_w;
  const float cross_avail = v ? inner_w : inner_h;
  const bool control_main = v ? child_control_height : child_control_width;
  const bool control_cross = v ? child_control_width : child_control_height;
  const bool expand_main = v ? child_force_expand_height : child_force_expand_width;
  const bool expand_cross = v ? child_force_expand_width : child_force_expand_height;

  // First pass: sizes along the main axis.
  float used = 0, flex_total = 0;
  int count = 0;
  for (std::size_t i = 0; i < n.child_count(); ++i) {
    Node& c = *n.child(i);
    if (!in_layout(c)) continue;
    RectTransform& rt = rect_transform_of(c);
    // An uncontrolled child counts with the size it has now, not its preferred one.
    Vec2 size = control_main ? preferred_size_of(c) : rt.size();
    used += v ? size.y : size.x;
    float f = flexible(c, v);
    // A child without a flexible value gets weight 1 when the group expands, but only if the group
    // may also size it.
    flex_total += f > 0 ? f : (expand_main && control_main ? 1.0f : 0.0f);
    ++count;
  }
  // With no children, count - 1 below would add a negative spacing.
  if (count == 0) return;
  used += spacing * static_cast<float>(count - 1);
  const float leftover = std::max(0.0f, main_avail - used);
  // Also guards the division by flex_total in the second pass.
  const bool distributes = control_main && flex_total > 0 && leftover > 0;
  // Once leftover space is shared out the children fill the whole axis, so alignment has nothing
  // left to shift.
  const float block = distributes ? main_avail : used;

  // Where the block starts along the main axis (from the top / left), by alignment.
  const int col = static_cast<int>(child_alignment) % 3;   // 0 left, 1 center, 2 right
  const int row = static_cast<int>(child_alignment) / 3;   // 0 upper, 1 middle, 2 lower
  const float main_align = v ? row * 0.5f : col * 0.5f;
  const float cross_align = v ? col * 0.5f : row * 0.5f;
  // With 300 available and a block of 160, middle alignment starts at 70. A block too long for the
  // space gives a negative start when centred, so it overflows on both sides.
  float cursor = (main_avail - block) * main_align;

  for (std::size_t i = 0; i < n.child_count(); ++i) {
    Node& c = *n.child(i);
    if (!in_layout(c)) continue;
    RectTransform& rt = rect_transform_of(c);
    Vec2 pref = preferred_size_of(c);
    // Read before the anchors change below: size depends on the anchors, so a later read would
    // give an uncontrolled child a different size.
    Vec2 size = rt.size();
    float m = v ? size.y : size.x;
    float x = v ? size.x : size.y;
    if (control_main) {
      m = v ? pref.y : pref.x;
      if (distributes) {
        float f = flexible(c, v);
        if (f <= 0 && expand_main) f = 1.0f;
        // With 300 available, preferred sizes 50 and 100 and spacing 10, leftover is 140. Weights
        // 1 and 3 add 35 and 105, giving 85 + 10 + 205 = 300.
        m += leftover * f / flex_total;
      }
    }
    if (control_cross) x = expand_cross ? cross_avail : std::min(v ? pref.x : pref.y, cross_avail);
    float cross_pos = (cross_avail - x) * cross_align;
    // Children hang from the group's top-left corner, pivot at their own top-left.
    rt.set_anchors({0, 1}, {0, 1});
    rt.set_pivot({0, 1});
    if (v) {
      // Both anchors are the same point, so size_delta is the full size.
      rt.set_size_delta({x, m});
      // The cursor runs downwards while y points up, hence the minus sign.
      rt.set_anchored_position({padding.left + cross_pos, -(padding.top + cursor)});
    } else {
      rt.set_size_delta({m, x});
      rt.set_anchored_position({padding.left + cursor, -(padding.top + cross_pos)});
    }
    cursor += m + spacing;
  }
}

void ContentSizeFitter::fit() {
  if (horizontal_fit == FitMode::Unconstrained && vertical_fit == FitMode::Unconstrained) return;
  RectTransform& rt = rect_transform_of(node());
  Vec2 pref;
  // The group is asked directly, so preferred values in a LayoutElement on the same node do not
  // affect this fit, though a parent group still uses them.
  if (const LayoutGroup* g = node().get_component<LayoutGroup>(); g && g->enabled()) {
    pref = g->preferred_size();
  } else if (const Text* t = node().get_component<Text>();
             t && t->enabled() && horizontal_fit == FitMode::Unconstrained) {
    // A text of fixed width grows downwards: wrap at its width.
    pref = t->preferred_size(t->horizontal_overflow == HorizontalWrapMode::Wrap ? rt.size().x : 0.0f);
  } else {
    pref = preferred_size_of(node());
  }
  // Only a fitted axis is written; the other keeps its size.
  if (horizontal_fit == FitMode::PreferredSize) rt.set_size_with_current_anchors(RectTransform::Axis::Horizontal, pref.x);
  if (vertical_fit == FitMode::PreferredSize) rt.set_size_with_current_anchors(RectTransform::Axis::Vertical, pref.y);
}

namespace {
struct Entry {
  int depth;
  int order;
  std::size_t seq;  // tree order, for a stable result from an unstable sort
  Component* c;
};

void gather(Node& node, int depth, std::vector<Entry>& out) {
  // Returning here leaves out the whole subtree, not just this node.
  if (!node.active_self() || node.destroyed()) return;
  for (std::size_t i = 0; i < node.component_count(); ++i) {
    Component& c = node.component(i);
    if (!c.active_and_enabled()) continue;
    // Fitters before groups on the same node: a group arranges inside its fitted size.
    if (dynamic_cast<ContentSizeFitter*>(&c)) out.push_back({depth, 0, out.size(), &c});
    else if (dynamic_cast<LayoutGroup*>(&c)) out.push_back({depth, 1, out.size(), &c});
  }
  for (std::size_t i = 0; i < node.child_count(); ++i) gather(*node.child(i), depth + 1, out);
}

void run(std::vector<Entry>& entries) {
  // std::sort needs no scratch buffer, so a pass per frame allocates nothing once warm.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (Entry& e : entries) {
    if (auto* f = dynamic_cast<ContentSizeFitter*>(e.c)) f->fit();
    else if (auto* g = dynamic_cast<LayoutGroup*>(e.c)) g->arrange();
  }
}
}  // namespace

void run_layout(Node& root) {
  static std::vector<Entry> entries;  // main thread only; kept to avoid a fresh buffer per pass
  entries.clear();
  gather(root, depth_of(root), entries);
  run(entries);
}

void run_layout(Engine& engine) {
  run_layout(engine.scene().root());
  run_layout(engine.persistent().root());
}

}  // namespace engine
