// The game manager's part of the start-up sequence: services, the wait for login and the
// blocked-word list, the network rules, remote configuration and the pause upload.
#include <spdlog/spdlog.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/settings.hpp"
#include "src/platform_access/my_tencent_cloud_tool.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

// The answer itself is marked by the handler that takes it: marking it here as well would leave
// the time-out with nothing to call.
engine::Routine remote_limit(float sec, std::shared_ptr<bool> answered, std::function<void()> on_time_out) {
  co_await engine::WaitSeconds{sec};
  // The flag is read only after the wait, since the answer may come during it; the shared_ptr
  // taken by value keeps it alive in the coroutine.
  if (*answered) co_return;
  on_time_out();
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

}  // namespace

void GameManager::init() {
  UserCountryId();
  if (StartupServices::hooks.createLanguage) StartupServices::hooks.createLanguage(*this);
  tool = &MyTencentCloudTool::Instance().Init(CosConfig::FromSettings(engine::Settings::current()));
  if (!musicCenter) CreateMusicCenter();
  configCenter = std::make_unique<ConfigCenter>();
  configCenter->Init();
  // A new player can change song twice, a returning one once, before SimpleCheckNet has to ask the
  // device: each change in SetSelectedMusic takes one, and at 0 the allowance is spent.
  checkLoginTime = configCenter->IsNewPlayer() ? 2 : 1;
  node().start_routine(LoadScene("LoadingHall"));
}

engine::Routine GameManager::LoadScene(std::string /*name: the loading scene is fixed*/) {
  co_await engine::WaitUntil{[] {
    const bool login = !StartupServices::hooks.sdkLoggedIn || StartupServices::hooks.sdkLoggedIn();
    const bool words = !StartupServices::hooks.blockWordsReady || StartupServices::hooks.blockWordsReady();
    return login && words;
  }};
  // The player center is made only once login and the word list are ready, and before the scene
  // load is requested.
  if (StartupServices::hooks.createPlayerCenter) StartupServices::hooks.createPlayerCenter(*this);
  engine::Engine::get().load_scene("LoadingHall");
}

bool GameManager::SimpleCheckNet() {
  return checkLoginTime > 0 ||
         engine::Device::get().internet_reachability() != engine::NetworkReachability::NotReachable;
}

void GameManager::ParseRemoteStr(const std::string& json, const std::string& key, const TextHandler& success,
                                 const std::function<void()>& OnDefault) {
  if (blank(json)) {
    spdlog::info("IsNullOrWhitespace");
    if (OnDefault) OnDefault();
    return;
  }
  // With exceptions turned off, malformed text yields a discarded value, which is not an object,
  // so it takes the same default path as a missing key.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object() || !doc.contains(key)) {
    if (!doc.is_object()) spdlog::warn("remote configuration is not a JSON object");
    spdlog::info("!hasRemote");
    if (OnDefault) OnDefault();
    return;
  }
  const auto& v = doc[key];
  // A string is passed without its quotes, any other value as JSON text: the number 5 arrives as
  // "5", the array [1,2] as "[1,2]".
  if (success) success(v.is_string() ? v.get<std::string>() : v.dump());
}

void GameManager::GetRemoteInfo(const std::string& key, TextHandler success, std::function<void()> OnDefault) {
  // One answer per request: the configuration, or blank when the limit passes first.
  auto answered = std::make_shared<bool>(false);
  // Copies of finish share one flag, so whichever of the limit and the service comes second has no
  // effect. The flag is set before the handlers run, so a repeated call from inside them is
  // ignored too.
  auto finish = [answered, key, success, OnDefault](const std::string& text) {
    if (*answered) return;
    *answered = true;
    ParseRemoteStr(text, key, success, OnDefault);
  };
  if (!StartupServices::hooks.requestRemoteConfig) {
    // Blank text makes ParseRemoteStr call OnDefault at once, before GetRemoteInfo returns.
    finish("");
    return;
  }
  node().start_routine(remote_limit(kRemoteConfigLimit_sec, answered, [finish] {
    spdlog::warn("remote configuration: no answer within {} s", kRemoteConfigLimit_sec);
    finish("");
  }));
  StartupServices::hooks.requestRemoteConfig(finish, kRemoteConfigLimit_sec);
}

void GameManager::start() {
  input_ = engine::UiInput::current();
  if (!input_) return;
  appListener_ = input_->app_listeners.add([this](engine::InputEvent::AppState s) {
    using S = engine::InputEvent::AppState;
    if (s == S::Background || s == S::Foreground) OnApplicationPause(s == S::Background);
  });
}

void GameManager::on_destroy() {
  // The listener is removed only while the same input is still current; otherwise the saved
  // pointer may refer to an input that is gone.
  if (input_ && engine::UiInput::current() == input_) input_->app_listeners.remove(appListener_);
  input_ = nullptr;
}

void GameManager::OnApplicationPause(bool paused) {
  if (!paused) return;
  // Before init has made configCenter, a temporary one answers the question.
  const bool newPlayer = configCenter ? configCenter->IsNewPlayer() : ConfigCenter().IsNewPlayer();
  if (!newPlayer && StartupServices::hooks.upload) StartupServices::hooks.upload();
}

}  // namespace cadenza
