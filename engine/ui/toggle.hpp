#pragma once
// Toggle: an on/off switch flipped by a tap. on_value_changed gets the new value. In a
// ToggleGroup at most one member is on; with allow_switch_off = false a tap on the member that is
// on keeps it on. `graphic` (the check mark) is shown while on: the renderer draws it only when
// its node is active, so the toggle sets that node active/inactive.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/listeners.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class ToggleGroup;

class Toggle : public Component, public PointerClickHandler {
 public:
  Listeners<bool> on_value_changed;
  bool interactable = true;
  Node* graphic = nullptr;  // check mark node, shown while on

  bool is_on() const { return is_on_; }
  void set_is_on(bool on);                // notifies when it changes
  void set_is_on_without_notify(bool on);
  void set_group(ToggleGroup* group);
  ToggleGroup* group() const { return group_; }
  bool is_interactable() const;

  void on_pointer_click(const PointerEvent& e) override;

 protected:
  void on_destroy() override;
  void start() override;

 private:
  friend class ToggleGroup;
  void apply(bool on, bool notify);
  bool is_on_ = false;
  ToggleGroup* group_ = nullptr;
};

class ToggleGroup : public Component {
 public:
  bool allow_switch_off = false;
  const std::vector<Toggle*>& toggles() const { return toggles_; }
  Toggle* active_toggle() const;
  void set_all_off();

 protected:
  void on_destroy() override;

 private:
  friend class Toggle;
  void add(Toggle& t);
  void remove(Toggle& t);
  void turned_on(Toggle& t);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine
