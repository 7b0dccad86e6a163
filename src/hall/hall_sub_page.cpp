/*
 * Shows and hides whole pages and keeps the open ones in the static list open_, in order of
 * opening with the latest at the back. Open and Close change that list together with the node's
 * active state, and on_destroy removes the page too, so Top does not return a destroyed one.
 */
#include "src/hall/hall_sub_page.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"

namespace cadenza {

void HallSubPage::Open() {
  engine::Node& n = node();
  // Drawn after its siblings: above the pages, the top bar and any page opened before.
  if (n.parent()) n.set_sibling_index(n.parent()->child_count() - 1);
  // Removing the page first keeps it to one entry: with A and B open, opening A again gives B, A.
  std::erase(open_, this);
  open_.push_back(this);
  n.set_active(true);
  auto* group = n.get_component<engine::CanvasGroup>();
  if (!group) group = &n.add_component<engine::CanvasGroup>();
  group->interactable = true;
  group->blocks_raycasts = true;
  if (auto* tm = engine::TweenManager::current()) {
    // A fade left from an earlier Open would go on changing alpha, so it ends before the new one
    // starts from 0.
    tm->kill_bound_to(n);
    group->alpha = 0;
    engine::tween_alpha(*group, 1.0f, kFade_sec);
  } else {
    group->alpha = 1;
  }
}

void HallSubPage::Close() {
  std::erase(open_, this);
  if (auto* tm = engine::TweenManager::current()) tm->kill_bound_to(node());
  node().set_active(false);
}

bool HallSubPage::IsOpen() const { return std::find(open_.begin(), open_.end(), this) != open_.end(); }

HallSubPage* HallSubPage::Top() { return open_.empty() ? nullptr : open_.back(); }

void HallSubPage::on_destroy() { std::erase(open_, this); }

}  // namespace cadenza
