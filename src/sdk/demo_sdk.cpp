/*
 * Both calls run the success callback before returning and accept an empty one; fail goes unused.
 */
#include "src/sdk/demo_sdk.hpp"

#include <spdlog/spdlog.h>

namespace cadenza {

void DemoSdk::InitSdk(SdkAction success, SdkAction) {
  spdlog::info("InitSdk 直接成功");
  if (success) success();
}

void DemoSdk::Login(SdkAction success, SdkAction) {
  spdlog::info("Login 直接成功");
  if (success) success();
}

}  // namespace cadenza
