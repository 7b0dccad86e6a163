/*
 * Maps a channel to the full name of its SDK class, and that name to a factory that builds it. The
 * steps are separate: a channel may have a binding whose class is not registered, and Create then
 * gives null, as for Zorva.WXZSDK until something registers it. A mutex guards the registry; the
 * constant binding table needs none.
 */
#include "src/sdk/sdk_bindings.hpp"

#include <spdlog/spdlog.h>

#include <mutex>

#include "src/sdk/demo_sdk.hpp"
#include "src/sdk/tarn_sdk.hpp"
#include "src/sdk/zorva_test_sdk.hpp"

namespace cadenza {

const std::map<AppChannel, SdkBindingItem>& SdkBindings() {
  static const std::map<AppChannel, SdkBindingItem> table = {
      {AppChannel::WeChat_ZSDK, {"Zorva.WXZSDK", true, "w3"}},
      {AppChannel::Vivo_ZSDK, {"Zorva.VivoZSDK", true, "v3"}},
      {AppChannel::Oppo_ZSDK, {"Zorva.OppoZSDK", true, "o3"}},
      {AppChannel::PeloGoogle, {"Zorva.PeloGoogleSdk", false, "g2"}},
      {AppChannel::Tarn, {"Zorva.TarnSdk", false, "a"}},
      {AppChannel::Android_Light, {"Zorva.LightSdk", false, "a2"}},
      {AppChannel::Douyin_ZSDK_Android, {"Zorva.DouyinZSDK", true, "d2"}},
      {AppChannel::Douyin_ZSDK_IOS, {"Zorva.DouyinZSDK", true, "di2"}},
      {AppChannel::IOS_VELM_China, {"Zorva.IOSVELMSdk", false, "ixc"}},
      {AppChannel::IOS_VELM_Sea, {"Zorva.IOSVELMSdk", false, "ixs"}},
      {AppChannel::Kuaishou_ZSDK_Android, {"Zorva.KuaishouZSDK", true, "k"}},
      {AppChannel::Kuaishou_ZSDK, {"Zorva.KuaishouWebZSDK", true, "k2"}},
      {AppChannel::Huawei_ZSDK, {"Zorva.HuaweiZSDK", true, "h"}},
      {AppChannel::Bilibili_ZSDK, {"Zorva.BilibiliZSDK", true, "b"}},
  };
  return table;
}

// The pointer leads into the constant static table, so it stays valid; a channel without a row,
// such as Google, gives null.
const SdkBindingItem* FindSdkBinding(AppChannel channel) {
  auto& t = SdkBindings();
  auto it = t.find(channel);
  return it == t.end() ? nullptr : &it->second;
}

namespace {
std::mutex registry_lock;
// Callers hold registry_lock. std::less<> lets a string_view be looked up without building a
// string.
std::map<std::string, SdkClassRegistry::Factory, std::less<>>& registry() {
  static std::map<std::string, SdkClassRegistry::Factory, std::less<>> r = {
      {"Zorva.TarnSdk", [] { return std::unique_ptr<BaseSdk>(std::make_unique<TarnSdk>()); }},
      {"Zorva.DemoSdk", [] { return std::unique_ptr<BaseSdk>(std::make_unique<DemoSdk>()); }},
      {"Zorva.ZorvaTestSdk", [] { return std::unique_ptr<BaseSdk>(std::make_unique<ZorvaTestSdk>()); }},
  };
  return r;
}
}  // namespace

void SdkClassRegistry::Register(std::string fullName, Factory factory) {
  std::lock_guard<std::mutex> g(registry_lock);
  // A name already present gets the new factory.
  registry()[std::move(fullName)] = std::move(factory);
}

bool SdkClassRegistry::Contains(std::string_view fullName) {
  std::lock_guard<std::mutex> g(registry_lock);
  return registry().find(fullName) != registry().end();
}

std::unique_ptr<BaseSdk> SdkClassRegistry::Create(std::string_view fullName) {
  Factory f;
  {
    std::lock_guard<std::mutex> g(registry_lock);
    auto it = registry().find(fullName);
    if (it == registry().end()) return nullptr;
    // The factory is copied out and run after the lock is released, so it may itself use the
    // registry; std::mutex is not recursive, and a call under the lock would then deadlock.
    f = it->second;
  }
  return f ? f() : nullptr;
}

// Tarn and Android_Light depend on the reported name: Tarn with HuaWei_Sea is true, Tarn with Oppo
// false.
bool SeaAppTest(AppChannel channel, ChannelName reported) {
  switch (channel) {
    case AppChannel::Tarn:
    case AppChannel::Android_Light:
      return reported == ChannelName::HuaWei_Sea;
    case AppChannel::Google:
    case AppChannel::IOSOverseas:
    case AppChannel::PeloGoogle:
    case AppChannel::IOS_VELM_Sea:
      return true;
    default:
      return false;
  }
}

}  // namespace cadenza
