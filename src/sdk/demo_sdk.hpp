#pragma once
// The fallback channel for channels without a binding: init and login succeed at once, every
// other operation keeps the BaseSdk default.
#include "src/sdk/base_sdk.hpp"

namespace cadenza {

class DemoSdk : public BaseSdk {
 public:
  void InitSdk(SdkAction success, SdkAction fail) override;
  void Login(SdkAction success, SdkAction fail) override;
};

}  // namespace cadenza
