/*
 * Works out the alpha, interactable and raycast state a node gets from the CanvasGroups on it and
 * above it. The three lookups share one upward walk and differ in their callback, which returns
 * false to end the walk early.
 */
#include "engine/ui/canvas_group.hpp"

#include "engine/core/node.hpp"

namespace engine {

namespace {
int g_live_groups = 0;
}  // namespace

CanvasGroup::CanvasGroup() { ++g_live_groups; }
CanvasGroup::~CanvasGroup() { --g_live_groups; }
int CanvasGroup::live_count() { return g_live_groups; }

namespace {
// Walks the live groups from the node upwards until one ignores its parents.
template <class F>
void for_each_group(const Node& node, F&& f) {
  if (g_live_groups == 0) return;
  for (const Node* n = &node; n; n = n->parent()) {
    const CanvasGroup* g = n->get_component<CanvasGroup>();
    // A disabled group is skipped whole, so its ignore_parent_groups does not cut the chain
    // either.
    if (!g || !g->enabled()) continue;
    if (!f(*g)) return;
    if (g->ignore_parent_groups) return;
  }
}
}  // namespace

float group_alpha(const Node& node) {
  float a = 1.0f;
  for_each_group(node, [&](const CanvasGroup& g) {
    // Two nested groups at 0.5 give 0.25.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool group_interactable(const Node& node) {
  bool ok = true;
  for_each_group(node, [&](const CanvasGroup& g) {
    ok = g.interactable;
    return ok;
  });
  return ok;
}

bool group_blocks_raycasts(const Node& node) {
  bool ok = true;
  for_each_group(node, [&](const CanvasGroup& g) {
    ok = g.blocks_raycasts;
    return ok;
  });
  return ok;
}

}  // namespace engine
