#pragma once
// CanvasGroup: a visibility group over a subtree. Alpha multiplies down the tree (nested groups
// multiply); interactable = false makes buttons, toggles and fields below ignore taps (taps still
// stop on them); blocks_raycasts = false lets taps pass through the whole subtree.
// ignore_parent_groups cuts the chain: groups above it no longer apply.
#include "engine/core/component.hpp"

namespace engine {

class Node;

class CanvasGroup : public Component {
 public:
  CanvasGroup();
  ~CanvasGroup() override;
  // Live groups in the process; the lookups below skip the ancestor walk when there are none.
  static int live_count();

  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
  bool ignore_parent_groups = false;
};

// Product of the alphas of the live groups on the node and its ancestors.
float group_alpha(const Node& node);
// False when a live group on the node or an ancestor is not interactable.
bool group_interactable(const Node& node);
// False when a live group on the node or an ancestor does not block raycasts.
bool group_blocks_raycasts(const Node& node);

}  // namespace engine
