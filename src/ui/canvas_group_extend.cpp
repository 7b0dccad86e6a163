#include "src/ui/canvas_group_extend.hpp"

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"
#include "src/ui/rect_transform_extensions.hpp"

namespace cadenza {

void CanvasGroupExtend::awake() {
  if (group_) return;  // already set up by an open/close before the node first woke
  group_ = &RectTransformExtension::GetOrAddComponent<engine::CanvasGroup>(node());
  group_->alpha = 0.0f;
  group_->interactable = false;
  group_->blocks_raycasts = false;
}

void CanvasGroupExtend::fade_to(float alpha) {
  fade_.kill();
  if (!engine::TweenManager::current()) {
    group_->alpha = alpha;  // no animation system (tools): jump
    return;
  }
  fade_ = engine::tween_alpha(*group_, alpha, kFadeSec);
}

void CanvasGroupExtend::OpenCanvasGroup() {
  if (!group_) awake();
  // An open panel takes taps; the opposite order would leave the shown panel dead to taps and
  // the hidden one swallowing them.
  group_->interactable = true;
  group_->blocks_raycasts = true;
  if (Open) Open();
  fade_to(1.0f);
}

void CanvasGroupExtend::CloseCanvasGroup() {
  if (!group_) awake();
  group_->interactable = false;
  group_->blocks_raycasts = false;
  if (Close) Close();
  fade_to(0.0f);
}

}  // namespace cadenza
