#pragma once
// The test channel (bound to no channel; chosen with the setting "sdk_class" =
// "Zorva.ZorvaTestSdk"): init, login, video and share always succeed.
#include "src/sdk/base_sdk.hpp"

namespace cadenza {

class ZorvaTestSdk : public BaseSdk {
 public:
  void OnCreate() override;
  void InitSdk(SdkAction success, SdkAction fail) override;
  void Login(SdkAction success, SdkAction fail) override;
  bool HasVideo() override;
  void ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail) override;
  void ShareApp(std::function<void(bool)> result) override;
};

}  // namespace cadenza
