/*
 * Keeps on/off state for toggles and lets a group hold at most one of them on as they change.
 * Clicks and setters go through Toggle::apply(), which updates the graphic, has the group switch
 * the others off, then notifies. Toggle and group point at each other, so each unlinks itself when
 * destroyed.
 */
#include "engine/ui/toggle.hpp"

#include <algorithm>

#include "engine/ui/canvas_group.hpp"

namespace engine {

bool Toggle::is_interactable() const { return interactable && group_interactable(node()); }

void Toggle::set_is_on(bool on) { apply(on, true); }
void Toggle::set_is_on_without_notify(bool on) { apply(on, false); }

void Toggle::apply(bool on, bool notify) {
  if (on == is_on_) return;
  is_on_ = on;
  if (graphic) graphic->set_active(on);
  // Runs after is_on_ is set and before this toggle's own listeners, so they see the others
  // already off. The others notify even when notify is false here.
  if (on && group_) group_->turned_on(*this);
  if (notify) on_value_changed.invoke(on);
}

void Toggle::set_group(ToggleGroup* group) {
  if (group_ == group) return;
  if (group_) group_->remove(*this);
  group_ = group;
  if (group_) {
    group_->add(*this);
    if (is_on_) group_->turned_on(*this);
  }
}

void Toggle::start() {
  if (graphic) graphic->set_active(is_on_);
}

void Toggle::on_pointer_click(const PointerEvent&) {
  if (!active_and_enabled() || !is_interactable()) return;
  // In a group that forbids switching off, tapping the member that is on keeps it on.
  if (is_on_ && group_ && !group_->allow_switch_off) return;
  set_is_on(!is_on_);
}

void Toggle::on_destroy() { set_group(nullptr); }

Toggle* ToggleGroup::active_toggle() const {
  for (Toggle* t : toggles_)
    if (t->is_on()) return t;
  return nullptr;
}

void ToggleGroup::set_all_off() {
  for (Toggle* t : toggles_) {
    if (!t->is_on_) continue;
    t->is_on_ = false;
    if (t->graphic) t->graphic->set_active(false);
    t->on_value_changed.invoke(false);
  }
}

void ToggleGroup::add(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::remove(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::turned_on(Toggle& on) {
  for (Toggle* t : toggles_)
    if (t != &on && t->is_on_) t->apply(false, true);
}

void ToggleGroup::on_destroy() {
  // Clears the pointers directly because set_group(nullptr) would erase from toggles_ during this
  // loop.
  for (Toggle* t : toggles_) t->group_ = nullptr;
  toggles_.clear();
}

}  // namespace engine
