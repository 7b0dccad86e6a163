/*
 * Acts as a channel where each request succeeds at once: InitSdk, Login, ShowVideo and ShareApp
 * call their callback before they return, and no state is kept between calls. An empty callback is
 * skipped, and the fail callbacks are ignored.
 */
#include "src/sdk/zorva_test_sdk.hpp"

#include <spdlog/spdlog.h>

namespace cadenza {

void ZorvaTestSdk::OnCreate() {
  spdlog::info("[ZorvaTestSdk] OnCreate...");
  spdlog::info("[ZorvaTestSdk] OnCreate Done!");
}

void ZorvaTestSdk::InitSdk(SdkAction success, SdkAction) {
  spdlog::info("[ZorvaTestSdk] InitSdk 成功！");
  if (success) success();
}

void ZorvaTestSdk::Login(SdkAction success, SdkAction) {
  if (success) success();
}

bool ZorvaTestSdk::HasVideo() {
  spdlog::info("[ZorvaTestSdk] HasVideo 返回true");
  return true;
}

void ZorvaTestSdk::ShowVideo(const std::string&, SdkAction success, SdkAction) {
  spdlog::info("[ZorvaTestSdk] ShowVideo 成功！");
  if (success) success();
}

void ZorvaTestSdk::ShareApp(std::function<void(bool)> result) {
  spdlog::info("[ZorvaTestSdk] ShareApp 分享成功!");
  if (result) result(true);
}

}  // namespace cadenza
