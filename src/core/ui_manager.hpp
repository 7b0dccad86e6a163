#pragma once
// The two full-screen overlay panels of the loading screens, "LoadHallPanel" and "NetErrPanel",
// found among the manager's children by name. Each gets a FadePanel when it has none.
// Main thread only.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class CanvasGroup;
}

namespace cadenza {

// Shows a panel by fading its visibility group in, hides it by fading out and deactivating.
class FadePanel : public engine::Component {
 public:
  static constexpr float kFadeSec = 0.25f;
  void Open();
  void Close();
  bool IsOpen() const { return target_ > 0.5f; }
  float Alpha() const;

 protected:
  void awake() override;
  void update(float delta_sec) override;

 private:
  engine::CanvasGroup* group_ = nullptr;
  float target_ = 1.0f;
};

class UIManager : public engine::Component {
 public:
  ~UIManager() override;
  static UIManager* Instance() { return instance_; }

  // "loadhall" (any case) opens "LoadHallPanel", "neterr" opens "NetErrPanel"; other names do
  // nothing.
  void OpenPanel(std::string_view name);
  // Closes the given panel when there is one.
  void CloseOldPanel(FadePanel* panel);

  FadePanel* loadHallPanel = nullptr;
  FadePanel* netErrPanel = nullptr;

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  static inline UIManager* instance_ = nullptr;
};

}  // namespace cadenza
