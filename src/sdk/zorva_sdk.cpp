/*
 * Forwards the game's SDK calls to one channel object that Init picks from the settings or the
 * channel's binding, with DemoSdk as the fallback. Instance builds the component in the persistent
 * scene at first use. For adverts the facade stores the caller's callbacks, calls the channel, and
 * runs them when the channel reports back through OnRewardVideoCallBack or OnExtraCallBack. Toasts
 * and HTTP have their own path while there is no channel object; advert requests and tracking then
 * do nothing.
 */
#include "src/sdk/zorva_sdk.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cctype>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/sdk/app_config.hpp"
#include "src/sdk/demo_sdk.hpp"
#include "src/sdk/local_host_cloud_archive_server.hpp"
#include "src/sdk/sdk_bindings.hpp"
#include "src/sdk/sdk_http_client.hpp"

namespace cadenza {

namespace {

// The built-in toast: a dark strip with the text, gone after its duration (frame time).
class BuiltInToast : public engine::Component {
 public:
  float remaining = 2.0f;

 protected:
  void update(float dt) override {
    remaining -= dt;
    if (remaining <= 0.0f) node().destroy();
  }
};

// Holds the last id handed out; the first toast gets 1, so ids stay clear of the -1 returned
// without an engine.
std::int32_t next_toast_id = 0;

}  // namespace

// Shared instance and logging.

ZorvaSdk* ZorvaSdk::Instance() {
  if (!engine::Engine::exists()) return nullptr;
  // The lock is recursive because Init runs under it and may call Instance again on the same
  // thread; that inner call gets the stored object, whose channel may not be set yet.
  std::lock_guard<std::recursive_mutex> guard(instanceLock);
  if (!instance) {
    engine::Node& n = engine::Engine::get().persistent().create("ZorvaSdk");
    instance = &n.add_component<ZorvaSdk>();  // stored before Init runs: Init may reach back
    instance->Init();
  }
  return instance;
}

void ZorvaSdk::ResetInstance() {
  std::lock_guard<std::recursive_mutex> guard(instanceLock);
  instance = nullptr;
}

ZorvaSdk::~ZorvaSdk() {
  // An object that has already been replaced must not clear the pointer to its successor.
  if (instance == this) instance = nullptr;
}

void ZorvaSdk::on_destroy() {
  if (instance == this) instance = nullptr;
}

void ZorvaSdk::Log(const std::string& text) {
  if (LOG_MODE) spdlog::info("[ZORVA_VANTOR] {}", text);
}

// The list belongs to the process and not to the component, so listeners can be added before
// Instance has built anything.
engine::Listeners<>& ZorvaSdk::OnVideoRewardSuccessEvent() {
  static engine::Listeners<> l;
  return l;
}
engine::Listeners<bool>& ZorvaSdk::OnIOSPauseGameEvent() {
  static engine::Listeners<bool> l;
  return l;
}
engine::Listeners<>& ZorvaSdk::OnCloudArchiveSyncBeginEvent() {
  static engine::Listeners<> l;
  return l;
}
engine::Listeners<>& ZorvaSdk::OnCloudArchiveSyncEndEvent() {
  static engine::Listeners<> l;
  return l;
}

// Looks for the switch file in the data directory and then in the directory four levels up; for
// /a/b/c/d/e the second place is /a. A file system error while looking counts as not found.
bool ZorvaSdk::DebugSwitchPresent(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return false;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::weakly_canonical(dataDir, ec);
  if (ec) dir = dataDir;
  if (std::filesystem::exists(dir / "zorvasdk_debug.bin", ec)) return true;
  std::filesystem::path up = dir;
  for (int i = 0; i < 4; ++i) up = up.parent_path();
  return std::filesystem::exists(up / "zorvasdk_debug.bin", ec);
}

void ZorvaSdk::Init() {
  // The node lives in the persistent scene, so it is kept across scene changes already.
  channel_ = AppConfig::CHANNEL();
  std::string channelName(ToString(channel_));
  const SdkBindingItem* binding = FindSdkBinding(channel_);

  if (!binding || !binding->IsSupportCloudArchive) {
    Log(fmt::format("[ZorvaSdk] 渠道：{} 不支持云存档功能改用本地云存档服务器", channelName));
    archiveServer_ = &node().add_child("LocalHostCloudArchiveServer").add_component<LocalHostCloudArchiveServer>();
    archiveServer_->StartServer(30.0f);
  }

  spdlog::info("[ZorvaSdk] Channel:{}", channelName);

  // The file can only turn logging on; without it LOG_MODE keeps its value. The Log call above
  // this point follows the earlier value.
  if (DebugSwitchPresent(engine::DataDir::current())) {
    spdlog::info("发现zorvasdk_debug.bin or zorvasdk_debug.txt 开启动态调试模式");
    LOG_MODE = true;
  }

  // A build (or a test) may name the class outright; otherwise the binding decides.
  std::string className = engine::Settings::current().get_string("sdk_class", "");
  // The setting wins over the binding. With neither, className stays empty and the last branch
  // below takes DemoSdk.
  if (className.empty() && binding) className = binding->ClassFullName;
  if (!className.empty()) {
    spdlog::info("[ZORVA_VANTOR_TOOL] 构建sdk实例 {}", className);
    sdk_ = SdkClassRegistry::Create(className);
    if (!sdk_) {
      // A class this build does not carry: DemoSdk, so start-up can still log in.
      spdlog::error("未找到SDK Class {} Channel:{} 采用默认实现：DemoSdk", className, channelName);
      sdk_ = std::make_unique<DemoSdk>();
    }
  } else {
    spdlog::error("未绑定SDK Class Channel:{} 采用默认实现：DemoSdk", channelName);
    sdk_ = std::make_unique<DemoSdk>();
  }
  // Set before OnCreate so that the channel can already call back into the facade there.
  sdk_->facade = this;
  sdk_->OnCreate();
}

// Life cycle and login.

void ZorvaSdk::InitSdk(SdkAction success, SdkAction fail) {
  if (sdk_) sdk_->InitSdk(std::move(success), std::move(fail));
}

void ZorvaSdk::Login(SdkAction success, SdkAction fail) {
  if (sdk_) sdk_->Login(std::move(success), std::move(fail));
}

// Adverts.

bool ZorvaSdk::GetVideoFlag() { return sdk_ ? sdk_->HasVideo() : false; }

void ZorvaSdk::ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail) {
  if (!sdk_) return;
  // Stored before the call because a channel with no advert may report failure before ShowVideo
  // returns. One pair is kept, so a second request replaces the callbacks of the first.
  videoSuccess = success;
  videoFail = fail;
  sdk_->ShowVideo(sceneName, std::move(success), std::move(fail));
}

bool ZorvaSdk::GetIntersFlag() { return sdk_ ? sdk_->HasInters() : false; }

void ZorvaSdk::ShowInters(const std::string& sceneName, SdkAction onClose) {
  if (!sdk_) return;
  intersClose = onClose;
  interOnShow = nullptr;
  sdk_->ShowInters(sceneName, std::move(onClose));
}

void ZorvaSdk::ShowBanner(BannerType bannerType) {
  if (sdk_) sdk_->ShowBanner(bannerType);
}
void ZorvaSdk::HideBanner() {
  if (sdk_) sdk_->HideBanner();
}
bool ZorvaSdk::GetNativeIconFlag() { return sdk_ ? sdk_->GetNativeIconFlag() : false; }
void ZorvaSdk::ShowNativeIcon(const std::string& scene, float x, float y) {
  if (sdk_) sdk_->ShowNativeIcon(scene, x, y);
}
void ZorvaSdk::HideNativeIcon() {
  if (sdk_) sdk_->HideNativeIcon();
}

// Analytics.

void ZorvaSdk::DotEvent(const std::string& eventName, const std::string& field, DotValue value, EventLevel level) {
  if (!sdk_) return;
  KVItems items;
  struct Visitor {
    KVValue operator()(std::monostate) const { return std::int32_t{1}; }
    KVValue operator()(const std::string& s) const { return s; }
    KVValue operator()(std::int32_t i) const { return i; }
    KVValue operator()(float f) const { return f; }
  };
  items.Add(field, std::visit(Visitor{}, value));
  sdk_->Track(eventName, items, level);
}

// Reads the array as key, value, key, value. A last key with no value is dropped: for {a, 1, b}
// the loop runs at i = 0 and stops at i = 2, since 3 < 3 fails. A pair with an empty key is
// skipped whole.
KVItems ZorvaSdk::ItemsFromFlatArray(const std::vector<KVArg>& keyValues) {
  KVItems items;
  for (std::size_t i = 0; i + 1 < keyValues.size(); i += 2) {
    std::string key = KVArgText(keyValues[i]);
    if (key.empty()) continue;
    // Add would overwrite, so this check makes the first value win: {a, 1, a, 2} gives a = 1.
    if (items.Has(key)) {
      spdlog::warn("[ZorvaSdk] duplicate event key {} ignored", key);
      continue;
    }
    struct Visitor {
      KVValue operator()(std::monostate) const { return std::int32_t{1}; }
      KVValue operator()(const std::string& s) const { return s; }
      KVValue operator()(std::int32_t v) const { return v; }
      KVValue operator()(float v) const { return v; }
      KVValue operator()(bool v) const { return v; }
    };
    items.Add(std::move(key), std::visit(Visitor{}, keyValues[i + 1]));
  }
  return items;
}

void ZorvaSdk::DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                        const std::vector<KVArg>& keyValues) {
  if (!sdk_) return;
  sdk_->Track(eventName, ItemsFromFlatArray(keyValues), level);
}

void ZorvaSdk::SetUserProperty(const KVItems& items) {
  if (!sdk_) return;
  if (!UserPropertyIsEnable) {
    Log("[ZorvaSdk] 用户属性开关已关闭，略过上报");
    return;
  }
  sdk_->TrackUserProperty(items);
}

// Remote configuration.

void ZorvaSdk::RequestRemoteConfig(std::function<void(const std::string&)> complete, float timeOut) {
  if (!sdk_) {
    if (complete) complete("");
    return;
  }
  // One-shot: whichever of the channel and the timer comes first reaches the caller.
  auto pending = std::make_shared<std::function<void(const std::string&)>>(std::move(complete));
  // Shared by the channel and the timer through pending. The function is moved out and pending
  // emptied before the call, so a second answer, even one arriving from inside f, finds nothing to
  // run. With timeOut 3 and a reply after 5 seconds, the caller gets the empty text at 3 and the
  // reply is dropped.
  auto deliver = [pending](const std::string& text) {
    if (!*pending) return;
    auto f = std::move(*pending);
    *pending = nullptr;
    f(text);
  };
  sdk_->RequestRemoteConfig(deliver);
  // The channel has answered already, or the caller gave no function, so no timer is needed.
  if (!*pending) return;
  // The lambda captures nothing and takes its data as parameters, which the coroutine frame keeps;
  // captures would be gone with the temporary lambda after the first wait.
  node().start_routine([](float sec, std::function<void(const std::string&)> d) -> engine::Routine {
    co_await engine::WaitSeconds{sec};
    d("");
  }(timeOut, deliver));
}

// HTTP, toasts, settings screens.

SdkHttpClient& ZorvaSdk::HttpClient() {
  // Needs a running engine on the first call; later calls reuse the component.
  if (!httpClient_) httpClient_ = &engine::Engine::get().persistent().create("SdkHttpClient").add_component<SdkHttpClient>();
  return *httpClient_;
}

void ZorvaSdk::HttpGet(const std::string& url, std::function<void(const HttpGetResult&)> success,
                       std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers,
                       float timeOut) {
  if (!sdk_) {
    HttpClient().Get(url, std::move(success), std::move(fail), headers, timeOut);
    return;
  }
  sdk_->HttpGet(url, std::move(success), std::move(fail), headers, timeOut);
}

void ZorvaSdk::OpenWifiSettings() {
  if (sdk_) sdk_->OpenWifiSettings();
}

std::int32_t ZorvaSdk::ShowToast(const std::string& text, bool blocksRaycasts, float duration) {
  if (!sdk_) return ShowBuiltInToast(text, blocksRaycasts, duration);
  return sdk_->ShowToast(text, blocksRaycasts, duration);
}

std::int32_t ZorvaSdk::ShowBuiltInToast(const std::string& text, bool blocksRaycasts, float duration) {
  if (!engine::Engine::exists()) return -1;
  engine::Node& n = engine::Engine::get().persistent().create("Toast");
  n.add_component<engine::Canvas>().sort_order = 2000;
  auto& rt = n.add_component<engine::RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  auto& group = n.add_component<engine::CanvasGroup>();
  group.blocks_raycasts = blocksRaycasts;
  engine::Node& strip = n.add_child("Strip");
  auto& srt = strip.add_component<engine::RectTransform>();
  // With a zero size delta the anchors alone set the size: 80% of the width and 10% of the height,
  // centred.
  srt.set_anchors({0.1f, 0.45f}, {0.9f, 0.55f});
  srt.set_size_delta({0, 0});
  strip.add_component<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.8f};
  engine::Node& label = strip.add_child("Text");
  auto& lrt = label.add_component<engine::RectTransform>();
  lrt.set_anchors({0, 0}, {1, 1});
  lrt.set_size_delta({0, 0});
  auto& t = label.add_component<engine::Text>(text);
  t.alignment = engine::TextAnchor::MiddleCenter;
  t.font_size = 44;
  t.raycast_target = false;
  // A zero or negative duration would remove the toast at its first update, so 2 seconds is used.
  n.add_component<BuiltInToast>().remaining = duration > 0.0f ? duration : 2.0f;
  return ++next_toast_id;
}

// Identity.

ChannelName ZorvaSdk::GetChannelName() { return sdk_ ? sdk_->GetChannelName() : ChannelName::Unknown; }

// Joins version, build time, abbreviation and lower-case build type: 1.2.0, 0101, ab and Release
// give 1.2.0.0101_ab_release. A channel without a binding gets "unknown" as its abbreviation.
std::string ZorvaSdk::GetVersionCode() {
  const SdkBindingItem* binding = FindSdkBinding(AppConfig::CHANNEL());
  std::string build(ToString(AppConfig::BUILD_TYPE()));
  for (char& c : build) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string code = AppConfig::VERSION() + "." + AppConfig::BUILD_DATE_TIME() + "_" +
                     (binding ? binding->Abbreviation : std::string("unknown")) + "_" + build;
  spdlog::info("[SDK调用成功] GetVersionCode result：{}", code);
  return code;
}

bool ZorvaSdk::IsSeaApp() {
  // Without a channel object the configured channel is tested, with the store given as Unknown.
  bool flag = sdk_ ? sdk_->IsSeaApp() : SeaAppTest(AppConfig::CHANNEL(), ChannelName::Unknown);
  spdlog::info("[CommonTool] IsSeaApp flag = {}", flag ? "True" : "False");
  return flag;
}

// Result entry points. Each pending callback runs at most once, so a channel that reports twice
// cannot grant a reward twice.

void ZorvaSdk::OnRewardVideoCallBack(bool success) {
  // Both are taken out before either runs, so a callback may start another video and store a new
  // pair without losing it here.
  SdkAction ok = std::exchange(videoSuccess, nullptr);
  SdkAction bad = std::exchange(videoFail, nullptr);
  if (success) {
    if (ok) ok();
    OnVideoRewardSuccessEvent().invoke();
  } else if (bad) {
    bad();
  }
}

void ZorvaSdk::OnExtraCallBack(CallBackCode code, const std::string&) {
  if (code != CallBackCode::IntersOnClose) return;
  // Emptied before the call for the same reason: close may request the next interstitial.
  if (SdkAction close = std::exchange(intersClose, nullptr)) close();
}

}  // namespace cadenza
