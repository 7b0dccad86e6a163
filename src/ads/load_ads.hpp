#pragma once
// LoadAds: the advert waiting page. While open it polls the SDK facade for a ready rewarded video
// every `waittime` (0.25 s of frame time); a ready video closes the page and plays; after 12
// polls (3 s) without one it closes and runs the no-advert action, showing an interstitial first
// when one is ready. One persistent instance (node "LoadAds"). Main thread.
#include <functional>
#include <string>

#include "src/sdk/base_sdk.hpp"
#include "engine/core/component.hpp"

namespace engine {
class CanvasGroup;
class Text;
class RectTransform;
}  // namespace engine

namespace cadenza {

class LoadAds : public engine::Component {
 public:
  // The run's instance on a persistent node named "LoadAds", made on first use; null without an engine.
  static LoadAds* Instance();
  static void ResetSingleton() { instance = nullptr; }

  static constexpr int kMaxPolls = 12;

  void OpenLoadAdPage(const std::string& ad_scene_name, SdkAction success, SdkAction fail, SdkAction noads);
  void CloseLoadAdPage(SdkAction action);

  // Scene parts (children "Canvas", "Int", "Out", "Text").
  engine::Text* load_text = nullptr;
  engine::RectTransform* load_circle_Int = nullptr;
  engine::RectTransform* load_circle_Out = nullptr;
  engine::CanvasGroup* canvasGroup = nullptr;

  std::string sceneName;
  SdkAction successAction;
  SdkAction load_ad;
  SdkAction noads;
  float waittime = 0.25f;
  float deltTime = 0.0f;
  int count = 0;
  bool isCanRotate = false;

 protected:
  void on_destroy() override {
    if (instance == this) instance = nullptr;
  }
  void awake() override;
  void update(float dt) override;

 private:
  SdkAction failAction_;

  static inline LoadAds* instance = nullptr;
};

}  // namespace cadenza
