/*
 * Forwards hiding to the view's node and recycling to the list that pools it.
 */
#include "src/hall/ui_component.hpp"

#include "engine/core/node.hpp"
#include "src/hall/ui_list.hpp"

namespace cadenza {

void UIComponent::SetVisible(bool visible) { node().set_active(visible); }

void UIComponent::RecycleToPool(UIList& list) { list.RecycleToPool(*this); }

}  // namespace cadenza
