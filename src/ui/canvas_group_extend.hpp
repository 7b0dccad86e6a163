#pragma once
// CanvasGroupExtend: a panel that fades in and out over 0.2 s through its visibility group.
// It wakes transparent and not taking taps. Open and Close are optional hooks run when the
// fade starts.
#include <functional>

#include "engine/core/component.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class CanvasGroup;
}

namespace cadenza {

class CanvasGroupExtend : public engine::Component {
 public:
  static constexpr float kFadeSec = 0.2f;

  std::function<void()> Open;
  std::function<void()> Close;

  // Fades to opacity 1; taps are taken from the start of the fade.
  void OpenCanvasGroup();
  // Stops taking taps at once, then fades to opacity 0.
  void CloseCanvasGroup();

  engine::CanvasGroup* group() const { return group_; }

 protected:
  void awake() override;

 private:
  void fade_to(float alpha);
  engine::CanvasGroup* group_ = nullptr;
  engine::Tween fade_;
};

}  // namespace cadenza
