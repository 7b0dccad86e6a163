/*
 * Fades overlay panels in and out and opens them by name. Open() and Close() only set a target;
 * update() moves the group's alpha towards it and deactivates the node once it has faded out.
 * UIManager looks its panels up in awake(), so they must be its descendants by then.
 */
#include "src/core/ui_manager.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/ui/canvas_group.hpp"

namespace cadenza {

void FadePanel::awake() {
  group_ = node().get_component<engine::CanvasGroup>();
  if (!group_) group_ = &node().add_component<engine::CanvasGroup>();
}

float FadePanel::Alpha() const { return group_ ? group_->alpha : 1.0f; }

void FadePanel::Open() {
  target_ = 1.0f;
  // Only a hidden panel starts from 0. One reopened at alpha 0.4 goes on from there and is full
  // after 0.15 s.
  if (!node().active_self()) {
    node().set_active(true);
    if (group_) group_->alpha = 0.0f;
  }
  if (group_) group_->blocks_raycasts = true;
}

void FadePanel::Close() {
  target_ = 0.0f;
  if (group_) group_->blocks_raycasts = false;  // taps go through while it fades out
  // Under an inactive parent the fade cannot be relied on to run, so the node is switched off at
  // once.
  if (!node().active_in_hierarchy()) node().set_active(false);
}

void FadePanel::update(float delta_sec) {
  if (!group_) return;
  // A 0.05 s frame moves alpha by 0.2; min and max stop it exactly at the target.
  float step = delta_sec / kFadeSec;
  if (group_->alpha < target_)
    group_->alpha = std::min(target_, group_->alpha + step);
  else if (group_->alpha > target_)
    group_->alpha = std::max(target_, group_->alpha - step);
  if (target_ == 0.0f && group_->alpha <= 0.0f) node().set_active(false);
}

void UIManager::awake() {
  instance_ = this;
  for (auto [name, slot] : {std::pair{"LoadHallPanel", &loadHallPanel}, std::pair{"NetErrPanel", &netErrPanel}}) {
    engine::Node* n = node().find(name);
    if (!n) continue;
    *slot = n->get_component<FadePanel>();
    if (!*slot) *slot = &n->add_component<FadePanel>();
  }
}

void UIManager::on_destroy() {
  // A newer manager may have taken over the instance, and it must not be cleared by the old one.
  if (instance_ == this) instance_ = nullptr;
}

UIManager::~UIManager() {
  if (instance_ == this) instance_ = nullptr;
}

void UIManager::OpenPanel(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  FadePanel* panel = nullptr;
  if (lower == "loadhall")
    panel = loadHallPanel;
  else if (lower == "neterr")
    panel = netErrPanel;
  if (panel) panel->Open();
}

void UIManager::CloseOldPanel(FadePanel* panel) {
  if (panel) panel->Close();
}

}  // namespace cadenza
