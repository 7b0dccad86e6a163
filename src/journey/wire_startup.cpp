#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.hpp"
#include "src/ads/rl_ads_manager.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/first_in.hpp"
#include "src/journey/wiring.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/player/player_center.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/sdk/zorva_manager.hpp"
#include "src/sdk/zorva_sdk.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

// Screens hand analytics values over as texts; the keys the event table gives a number keep
// their number (a float stays a float) when the text is one, so the back end sees 12.5 and not
// "12.5". Anything else, "reward_end" as a "level_seat" for one, stays text.
enum class Kind { Text, Int, Float };

Kind kind_of(std::string_view key) {
  static constexpr std::string_view ints[] = {"level_id", "music_number", "score_error"};
  static constexpr std::string_view floats[] = {"loading_time", "dead_time",  "level_seat",
                                                "level_fps",    "level_time", "default_level_time"};
  for (auto k : ints)
    if (k == key) return Kind::Int;
  for (auto k : floats)
    if (k == key) return Kind::Float;
  return Kind::Text;
}

KVArg typed(std::string_view key, const std::string& value) {
  const char* first = value.data();
  const char* last = value.data() + value.size();
  switch (kind_of(key)) {
    case Kind::Int: {
      std::int32_t i = 0;
      auto [end, ec] = std::from_chars(first, last, i);
      if (ec == std::errc{} && end == last && !value.empty()) return i;
      break;
    }
    case Kind::Float: {
      float f = 0;
      auto [end, ec] = std::from_chars(first, last, f);
      if (ec == std::errc{} && end == last && !value.empty()) return f;
      break;
    }
    case Kind::Text:
      break;
  }
  return value;
}

void send_event(const std::string& event, const std::vector<std::string>& kv) {
  RLAdsManager* ads = RLAdsManager::Instance();
  if (!ads) return;
  std::vector<KVArg> args;
  args.reserve(kv.size());
  for (std::size_t i = 0; i < kv.size(); ++i) {
    if (i % 2 == 0)
      args.emplace_back(kv[i]);
    else
      args.push_back(typed(kv[i - 1], kv[i]));
  }
  ads->DoEventMultiple(event, args);
}

}  // namespace

void WireStartup() {
  // The first scene carries the first-run object, which listens to the publisher's login
  // events, and the SDK manager (initialise and log in, retried every 3 s). The listener comes
  // first: this build's channel logs in as soon as it is asked.
  StartupServices::hooks.placeRootObjects = [](engine::Scene& scene) {
    scene.create("FirstIn").add_component<FirstIn>();
    scene.create("ZorvaManager").add_component<ZorvaManager>();
  };
  StartupServices::hooks.initCoinStar = [] {
    if (auto* m = CoinStarManager::Instance()) m->StartInit();
  };
  StartupServices::hooks.initSound = [] {
    if (auto* s = SoundManager::Instance()) s->Init();
  };
  StartupServices::hooks.sdkLoggedIn = [] {
    ZorvaManager* m = ZorvaManager::Instance();
    return m && m->IsLogin;
  };
  // A list installed, or the fetch over without one (an empty download and an empty built-in
  // list must not hold start-up forever).
  StartupServices::hooks.blockWordsReady = [] { return BlockedWordsController::IsInitOk || BlockedWordsController::IsSettled; };
  StartupServices::hooks.requestRemoteConfig = [](std::function<void(const std::string&)> complete, float timeout_sec) {
    if (ZorvaSdk* sdk = ZorvaSdk::Instance())
      sdk->RequestRemoteConfig(std::move(complete), timeout_sec);
    else if (complete)
      complete("");
  };
  StartupServices::hooks.openNetworkSettings = [] {
    if (ZorvaSdk* sdk = ZorvaSdk::Instance()) sdk->OpenWifiSettings();
  };
  StartupServices::hooks.setUserProperty = [](const std::string& key, const std::string& value) {
    if (RLAdsManager* ads = RLAdsManager::Instance()) ads->SetUserProp({key, value});
  };
  StartupServices::hooks.dotEvent = [](const std::string& e, const std::string& f, const std::string& v) {
    send_event(e, {f, v});
  };
  StartupServices::hooks.setIfCanReturn = [](bool v) {
    if (PlayerCenter::Instance) PlayerCenter::Instance->ifCanReturn = v;
  };
  StartupServices::hooks.calculateTotalPoint = [] {
    if (PlayerCenter::Instance) PlayerCenter::Instance->CalculateTotalPoint();
  };

  // The play screen's analytics and banner go through the same advert and analytics service.
  PlayServices::hooks.dotEvent = [](const std::string& event, const std::vector<std::string>& kv) { send_event(event, kv); };
  PlayServices::hooks.banner = [](bool show) {
    RLAdsManager* ads = RLAdsManager::Instance();
    if (!ads) return;
    if (show)
      ads->ShowBanner();  // no screen shows a banner
    else
      ads->HideBanner();
  };
}

}  // namespace cadenza
