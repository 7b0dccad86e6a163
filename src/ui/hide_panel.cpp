/*
 * Hides a panel by deactivating the node this component sits on.
 */
#include "src/ui/hide_panel.hpp"

#include "engine/core/node.hpp"

namespace cadenza {

void HidePanel::DeActive() { node().set_active(false); }

}  // namespace cadenza
