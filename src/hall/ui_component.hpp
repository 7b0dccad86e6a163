#pragma once
// UIComponent: base of every item view a recycling list (UIList) hands out. The view is its node;
// hiding deactivates the node so its updates stop while it waits in the list. Main thread only.
#include "engine/core/component.hpp"

namespace cadenza {

class UIList;

class UIComponent : public engine::Component {
 public:
  virtual void SetVisible(bool visible);
  // Called by the list just before the view starts showing an item (ranking rows slide in).
  virtual void OnOpenRender() {}
  // Hands this view to the list's free pool.
  void RecycleToPool(UIList& list);
};

// The banner view kind: cells that sit at fixed list positions and are taller than a row.
// Their nodes are named "Banner" so the free pool never takes them.
class UIBanner : public UIComponent {};

}  // namespace cadenza
