/*
 * Checks the SDK facade, the channel table behind it and the manager that starts it. A fixture
 * test applies its settings first and then takes ZorvaSdk::Instance(), which builds the channel
 * object those settings choose; a second choice in the same test needs the statics reset in
 * between. The recording channel is selected through the sdk_class setting and reached through its
 * static pointer, so a test can script failures and hold answers back. Frame time moves when the
 * engine steps, by 0.125 s unless a test changes it, which lets limits be probed a frame before
 * and after.
 */
#include <fstream>

#include "sdk_fixture.hpp"
#include "src/sdk/app_config.hpp"
#include "src/sdk/local_host_cloud_archive_server.hpp"
#include "src/sdk/demo_sdk.hpp"
#include "src/sdk/sdk_bindings.hpp"
#include "src/sdk/tarn_sdk.hpp"
#include "tests/support/http_server.hpp"

using namespace cadenza;

namespace {

// A channel that records what the facade hands it; its flags and answers are set by the test.
struct RecordingSdk : BaseSdk {
  // Points to the newest instance without owning it. Nothing clears it, so read it after
  // Instance() has built the channel and drop it once that object is gone.
  static inline RecordingSdk* last = nullptr;
  // Counts down by one per failing call: with 2, the first two InitSdk calls fail and the third
  // succeeds.
  int initFailuresLeft = 0;
  int loginFailuresLeft = 0;
  int initCalls = 0;
  std::vector<std::pair<std::string, KVItems>> tracked;
  std::vector<KVItems> properties;
  // Holds the answer back until the test calls it. It is empty before the first request, and a
  // later request replaces it.
  std::function<void(const std::string&)> remoteComplete;
  RecordingSdk() { last = this; }
  // Runs exactly one of the two callbacks before returning, so a caller sees the outcome within
  // the same frame.
  void InitSdk(SdkAction success, SdkAction fail) override {
    ++initCalls;
    if (initFailuresLeft > 0) {
      --initFailuresLeft;
      fail();
    } else {
      success();
    }
  }
  void Login(SdkAction success, SdkAction fail) override {
    if (loginFailuresLeft > 0) {
      --loginFailuresLeft;
      fail();
    } else {
      success();
    }
  }
  void Track(const std::string& name, const KVItems& items, EventLevel) override { tracked.emplace_back(name, items); }
  void TrackUserProperty(const KVItems& items) override { properties.push_back(items); }
  void RequestRemoteConfig(std::function<void(const std::string&)> complete) override {
    remoteComplete = std::move(complete);
  }
};

// The initializer of this constant runs during static initialization, so the class name is
// registered before a test can ask for it; the value itself carries nothing.
const bool recorder_registered = [] {
  SdkClassRegistry::Register("Test.RecordingSdk", [] { return std::unique_ptr<BaseSdk>(new RecordingSdk()); });
  return true;
}();

using SdkTest = SdkFixture;

}  // namespace

TEST(SdkBindings, TableMatchesTheChannelsAndUnboundChannelsHaveNoRow) {
  struct Case {
    AppChannel channel;
    const char* cls;
    bool cloud;
    const char* abbr;
  } cases[] = {
      {AppChannel::WeChat_ZSDK, "Zorva.WXZSDK", true, "w3"},
      {AppChannel::Vivo_ZSDK, "Zorva.VivoZSDK", true, "v3"},
      {AppChannel::Oppo_ZSDK, "Zorva.OppoZSDK", true, "o3"},
      {AppChannel::PeloGoogle, "Zorva.PeloGoogleSdk", false, "g2"},
      {AppChannel::Tarn, "Zorva.TarnSdk", false, "a"},
      {AppChannel::Android_Light, "Zorva.LightSdk", false, "a2"},
      {AppChannel::Douyin_ZSDK_Android, "Zorva.DouyinZSDK", true, "d2"},
      {AppChannel::Douyin_ZSDK_IOS, "Zorva.DouyinZSDK", true, "di2"},
      {AppChannel::IOS_VELM_China, "Zorva.IOSVELMSdk", false, "ixc"},
      {AppChannel::IOS_VELM_Sea, "Zorva.IOSVELMSdk", false, "ixs"},
      {AppChannel::Kuaishou_ZSDK_Android, "Zorva.KuaishouZSDK", true, "k"},
      {AppChannel::Kuaishou_ZSDK, "Zorva.KuaishouWebZSDK", true, "k2"},
      {AppChannel::Huawei_ZSDK, "Zorva.HuaweiZSDK", true, "h"},
      {AppChannel::Bilibili_ZSDK, "Zorva.BilibiliZSDK", true, "b"},
  };
  // The lookups below would not notice an extra row, so the size is compared as well.
  EXPECT_EQ(SdkBindings().size(), std::size(cases));
  for (auto& c : cases) {
    const SdkBindingItem* b = FindSdkBinding(c.channel);
    ASSERT_NE(b, nullptr) << ToString(c.channel);
    EXPECT_EQ(b->ClassFullName, c.cls) << ToString(c.channel);
    EXPECT_EQ(b->IsSupportCloudArchive, c.cloud) << ToString(c.channel);
    // The two Douyin channels share a class, as do the two IOS_VELM ones; the abbreviation is what
    // tells them apart.
    EXPECT_EQ(b->Abbreviation, c.abbr) << ToString(c.channel);
  }
  for (AppChannel unbound : {AppChannel::Google, AppChannel::IOSInland, AppChannel::IOSOverseas,
                             AppChannel::ByteDanceMiniGame, AppChannel::Test, AppChannel::WeChat,
                             AppChannel::ByteDanceMiniGameIOS, AppChannel::OppoMini, AppChannel::VivoMini,
                             AppChannel::WeChat_BRIM, AppChannel::Vivo_BRIM, AppChannel::Oppo_BRIM})
    EXPECT_EQ(FindSdkBinding(unbound), nullptr) << ToString(unbound);
}

TEST(SdkTypes, MemberNamesRoundTrip) {
  // The loop passes for whatever the table holds, so the count is what catches a dropped or added
  // member.
  EXPECT_EQ(AppChannelNames().size(), 26u);
  for (auto& [v, n] : AppChannelNames()) {
    auto back = AppChannelFromName(n);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(static_cast<int>(*back), v) << n;
  }
  EXPECT_EQ(ChannelNameNames().size(), 56u);
  for (auto& [v, n] : ChannelNameNames()) {
    auto back = ChannelNameFromName(n);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(static_cast<int>(*back), v) << n;
  }
  EXPECT_EQ(ToString(ChannelName::HuaWei_Sea), "HuaWei_Sea");
  EXPECT_EQ(ToString(ChannelName::_360), "_360");
  // Pins the number itself; the round trip above would still pass if the members were renumbered.
  EXPECT_EQ(static_cast<int>(*ChannelNameFromName("WuFanYouXiTing")), 2046);
  EXPECT_FALSE(AppChannelFromName("tarn"));  // names are exact
}

// For Tarn the reported channel name changes the answer. The four channels in the loop count as
// sea builds even when the name is Unknown, while Huawei_ZSDK does not even when it reports
// HuaWei_Sea.
TEST(SdkTypes, SeaAppTestFollowsTheChannelAndWhatItReports) {
  EXPECT_TRUE(SeaAppTest(AppChannel::Tarn, ChannelName::HuaWei_Sea));
  EXPECT_FALSE(SeaAppTest(AppChannel::Tarn, ChannelName::Vestrian));
  EXPECT_TRUE(SeaAppTest(AppChannel::Android_Light, ChannelName::HuaWei_Sea));
  for (AppChannel c : {AppChannel::Google, AppChannel::IOSOverseas, AppChannel::PeloGoogle, AppChannel::IOS_VELM_Sea})
    EXPECT_TRUE(SeaAppTest(c, ChannelName::Unknown)) << ToString(c);
  EXPECT_FALSE(SeaAppTest(AppChannel::Huawei_ZSDK, ChannelName::HuaWei_Sea));
}

TEST_F(SdkTest, ChannelChoiceBuildsTheBoundClassOrFallsBackToDemoSdk) {
  // The channel setting is accepted as a member name or as its number: "6" selects Test just as
  // "Test" does. Both an unbound channel and a bound class that cannot be found end in DemoSdk,
  // with different log lines.
  struct Case {
    const char* channel;
    bool tarn;
    const char* logLine;
  } cases[] = {
      {"Tarn", true, "[ZORVA_VANTOR_TOOL] 构建sdk实例 Zorva.TarnSdk"},
      {"Test", false, "未绑定SDK Class Channel:Test 采用默认实现：DemoSdk"},
      {"6", false, "未绑定SDK Class Channel:Test 采用默认实现：DemoSdk"},
      // Bound, but the class is not part of this build.
      {"WeChat_ZSDK", false, "未找到SDK Class Zorva.WXZSDK"},
  };
  for (auto& c : cases) {
    // Instance() keeps the facade it made first, so without this reset later rows would still see
    // the Tarn channel.
    ResetStatics();
    Use({{"sdk_channel", c.channel}});
    ZorvaSdk* sdk = ZorvaSdk::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(dynamic_cast<TarnSdk*>(sdk->sdk()) != nullptr, c.tarn) << c.channel;
    EXPECT_EQ(dynamic_cast<DemoSdk*>(sdk->sdk()) != nullptr, !c.tarn) << c.channel;
    EXPECT_TRUE(Logged(c.logLine)) << c.channel << "\n" << log->text();
    bool ok = false;
    sdk->InitSdk([&] { ok = true; }, [] {});
    EXPECT_TRUE(ok) << c.channel;
  }
  // The capture is not emptied between rows, so the line from the first row can still be found
  // here.
  EXPECT_TRUE(Logged("[ZorvaSdk] Channel:Tarn"));
}

TEST_F(SdkTest, TheSharedFacadeIsOneNodeMadeOnce) {
  Use({});
  ZorvaSdk* a = ZorvaSdk::Instance();
  ZorvaSdk* b = ZorvaSdk::Instance();
  EXPECT_EQ(a, b);
  // The node hangs under persistent(), which is why the scene change below leaves the facade in
  // place.
  ASSERT_NE(eng->persistent().find("ZorvaSdk"), nullptr);
  eng->register_scene("B", [](engine::Scene&) {});
  eng->load_scene("B");
  eng->step();
  EXPECT_EQ(ZorvaSdk::Instance(), a);
}

// The code is version, dot, date, then abbreviation and lower-case build type joined by
// underscores: 2.1.3, 230830, h and Beta give 2.1.3.230830_h_beta. Unset values fall back to
// 1.0.0, 230830, the Tarn channel and release; a channel without a binding gives "unknown". The
// build type may also be a number, 3 being rc.
TEST_F(SdkTest, VersionCodeJoinsVersionDateAbbreviationAndBuildType) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> values;
    const char* code;
  } cases[] = {
      {{}, "1.0.0.230830_a_release"},
      {{{"sdk_channel", "Test"}}, "1.0.0.230830_unknown_release"},
      {{{"sdk_channel", "Huawei_ZSDK"}, {"sdk_build_type", "Beta"}, {"sdk_version", "2.1.3"}}, "2.1.3.230830_h_beta"},
      {{{"sdk_build_type", "3"}, {"sdk_build_date_time", "261223"}}, "1.0.0.261223_a_rc"},
  };
  for (auto& c : cases) {
    ResetStatics();
    // Starts from empty settings because set() adds to what is there; otherwise Huawei_ZSDK from
    // the third row would turn the fourth row's "a" into "h".
    settings = engine::Settings{};
    for (auto& [k, v] : c.values) settings.set(k, v);
    engine::Settings::set_current(settings);
    EXPECT_EQ(ZorvaSdk::Instance()->GetVersionCode(), c.code);
  }
  EXPECT_TRUE(Logged("[SDK调用成功] GetVersionCode result：1.0.0.261223_a_rc"));
}

TEST_F(SdkTest, DefaultsCallFailureAndCloseBeforeReturningAndLogOnlyInDebugMode) {
  Use({{"sdk_channel", "Test"}});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  int failed = 0, closed = 0, succeeded = 0;
  sdk->ShowVideo("revive", [&] { ++succeeded; }, [&] { ++failed; });
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(succeeded, 0);
  sdk->ShowInters("result", [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(sdk->GetVideoFlag());
  EXPECT_EQ(sdk->GetChannelName(), ChannelName::Unknown);
  EXPECT_FALSE(Logged("[BaseSdk] ShowVideo"));  // the debug flag is off
  // The flag is static and consulted at call time, so it takes effect on a facade that already
  // exists.
  ZorvaSdk::LOG_MODE = true;
  // A null success callback is accepted here because this path calls the failure callback alone.
  sdk->ShowVideo("revive", nullptr, [&] { ++failed; });
  EXPECT_EQ(failed, 2);
  EXPECT_TRUE(Logged("[ZORVA_VANTOR] [BaseSdk] ShowVideo 空实现！sceneName：revive 触发失败回调"));
  std::string text;
  // Needed beside the text: an empty answer leaves text as it started, so text alone could not
  // show that the callback ran.
  bool done = false;
  sdk->RequestRemoteConfig([&](const std::string& t) {
    text = t;
    done = true;
  }, 3.0f);
  EXPECT_TRUE(done);  // the default answers "" at once
  EXPECT_EQ(text, "");
}

TEST_F(SdkTest, EventPayloadsFromFlatArraysAndMissingValues) {
  Use({{"sdk_class", "Test.RecordingSdk"}});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  RecordingSdk* rec = RecordingSdk::last;
  // Confirms that the static pointer and the facade mean the same object before anything is read
  // through it.
  ASSERT_EQ(sdk->sdk(), rec);
  // The flat array is read as key and value pairs: "a" with 1 is kept, the empty key with 2 is
  // dropped, and the last "b" has no value and is dropped too, leaving {"a": 1}.
  sdk->DoEventMultipleWithLevel("level", EventLevel::Level_10, {"a", 1, "", 2, "b"});
  sdk->DotEvent("UE", "view_show", std::monostate{}, EventLevel::Level_10);
  sdk->DotEvent("level", "dead_time", 12.5f, EventLevel::Level_10);
  ASSERT_EQ(rec->tracked.size(), 3u);
  EXPECT_EQ(rec->tracked[0].first, "level");
  EXPECT_EQ(rec->tracked[0].second, (KVItems{{"a", std::int32_t{1}}}));
  // An event sent without a value arrives with the integer 1.
  EXPECT_EQ(rec->tracked[1].second, (KVItems{{"view_show", std::int32_t{1}}}));
  const KVValue* t = rec->tracked[2].second.Get("dead_time");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(std::holds_alternative<float>(*t));  // the float itself, not its text
  EXPECT_EQ(std::get<float>(*t), 12.5f);

  sdk->SetUserProperty({{"language", std::string("Spanish")}});
  // The switch is tested in the facade, so the German entry never reaches the channel and one
  // record remains.
  ZorvaSdk::UserPropertyIsEnable = false;
  ZorvaSdk::LOG_MODE = true;
  sdk->SetUserProperty({{"language", std::string("German")}});
  ASSERT_EQ(rec->properties.size(), 1u);
  EXPECT_EQ(rec->properties[0].ToJson(), R"({"language":"Spanish"})");
  EXPECT_TRUE(Logged("[ZorvaSdk] 用户属性开关已关闭，略过上报"));
}

TEST_F(SdkTest, RemoteConfigIsDeliveredOnceByWhicheverComesFirst) {
  Use({{"sdk_class", "Test.RecordingSdk"}});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  RecordingSdk* rec = RecordingSdk::last;
  // In time: the channel answers at 1 s, the limit is 3 s.
  std::vector<std::string> got;
  sdk->RequestRemoteConfig([&](const std::string& t) { got.push_back(t); }, 3.0f);
  RunUntil(1.0);
  rec->remoteComplete(R"({"music_list":"B"})");
  // Runs past the 3 s limit to show that the timeout adds no second, empty answer after the real
  // one.
  RunUntil(5.0);
  EXPECT_EQ(got, (std::vector<std::string>{R"({"music_list":"B"})"}));
  // Late: the limit passes first; the late answer is dropped.
  got.clear();
  // The clock already stands at 5 s, so the limit falls at 8 s; the checks at 7.875 s and 8.125 s
  // lie one frame to either side.
  double start = eng->time().time_sec;
  sdk->RequestRemoteConfig([&](const std::string& t) { got.push_back(t); }, 3.0f);
  RunUntil(start + 2.875);
  EXPECT_TRUE(got.empty());
  RunUntil(start + 3.125);
  EXPECT_EQ(got, (std::vector<std::string>{""}));
  // The channel still holds its callback after the timeout, so calling it must be harmless and
  // deliver nothing.
  rec->remoteComplete(R"({"music_list":"B"})");
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(SdkTest, TarnRemoteConfigOverHttpLateAndInTime) {
  cadenza::test::HttpServer server;
  server.route("GET", "/fast.json", {.status = 200, .body = R"({"music_list":"A"})"});
  server.route("GET", "/slow.json", {.status = 200, .body = R"({"music_list":"late"})", .delay_ms = 1500});
  Use({{"remote_config_url", server.url("/fast.json")}});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  ASSERT_NE(dynamic_cast<TarnSdk*>(sdk->sdk()), nullptr);
  // In time: frame time stands still while the answer travels, so the limit cannot pass first.
  clock.set_step_sec(0.0);
  std::vector<std::string> got;
  sdk->RequestRemoteConfig([&](const std::string& t) { got.push_back(t); }, 3.0f);
  cadenza::test::pump_until(*eng, [&] { return !got.empty(); });
  EXPECT_EQ(got, (std::vector<std::string>{R"({"music_list":"A"})"}));

  // Late: the server waits 1.5 s of real time; 3 s of frame time pass in a few frames.
  ResetStatics();
  // The reset forgets the shared instance but its node stays under persistent(), so the old facade
  // is destroyed and a frame is run before the next one is made with the new address.
  eng->persistent().find("ZorvaSdk")->destroy();
  eng->step();
  settings.set("remote_config_url", server.url("/slow.json"));
  engine::Settings::set_current(settings);
  sdk = ZorvaSdk::Instance();
  // The step was set to zero above; without restoring it frame time would stand still and RunUntil
  // would never return.
  clock.set_step_sec(0.125);
  got.clear();
  sdk->RequestRemoteConfig([&](const std::string& t) { got.push_back(t); }, 3.0f);
  RunUntil(eng->time().time_sec + 3.25);
  EXPECT_EQ(got, (std::vector<std::string>{""}));
  // Waits until the server has seen both requests and the client has none open. Otherwise the last
  // check could pass merely because the answer had not arrived yet.
  cadenza::test::pump_until(*eng, [&] { return server.requests().size() == 2 && web->in_flight() == 0; });
  eng->step();
  EXPECT_EQ(got, (std::vector<std::string>{""}));  // the late answer was dropped
}

// Start attempts fall at 0, 3, 6 and 9 s: two fail in init, the third passes init but fails login,
// and the fourth passes both. A failed login repeats init as well, which is why initCalls reaches
// 4.
TEST_F(SdkTest, ManagerRetriesEveryThreeSecondsUntilInitAndLoginSucceed) {
  Use({{"sdk_class", "Test.RecordingSdk"}});
  // The facade is built before the manager so that the failure counts can be set first; adding the
  // manager component makes the first init call at once.
  ZorvaSdk::Instance();
  RecordingSdk* rec = RecordingSdk::last;
  rec->initFailuresLeft = 2;
  rec->loginFailuresLeft = 1;
  engine::Node& n = eng->scene().create("ZorvaManager");
  ZorvaManager& m = n.add_component<ZorvaManager>();
  EXPECT_EQ(ZorvaManager::Instance(), &m);
  EXPECT_EQ(rec->initCalls, 1);  // at wake
  EXPECT_TRUE(Logged("ZorvaSdk初始化失败"));
  EXPECT_TRUE(Logged("3秒后尝试重新初始化"));
  RunUntil(2.875);
  EXPECT_EQ(rec->initCalls, 1);
  RunUntil(3.0);
  EXPECT_EQ(rec->initCalls, 2);  // fails again
  RunUntil(6.0);
  EXPECT_EQ(rec->initCalls, 3);  // init succeeds, login fails: the whole start repeats
  EXPECT_TRUE(Logged("ZorvaSdk初始化成功"));
  EXPECT_TRUE(Logged("登录失败"));
  EXPECT_FALSE(m.IsLogin);
  // The blocked words node appears after a successful login, so it must still be absent while
  // login is failing.
  EXPECT_EQ(eng->persistent().find("BlockedWordsController"), nullptr);
  RunUntil(9.0);
  EXPECT_EQ(rec->initCalls, 4);
  EXPECT_TRUE(m.IsLogin);
  EXPECT_TRUE(Logged("登录成功"));
  EXPECT_NE(eng->persistent().find("BlockedWordsController"), nullptr);
  RunUntil(15.0);
  EXPECT_EQ(rec->initCalls, 4);  // no retry after success
}

// Counting up from a/b/c/d/data, the parents are d, c, b and a, so the fourth level is the folder
// a. The file placed in c is two levels up and is ignored.
TEST_F(SdkTest, DebugSwitchFileInTheDataFolderOrFourLevelsAbove) {
  std::filesystem::path data = dir.path() / "a/b/c/d/data";
  std::filesystem::create_directories(data);
  EXPECT_FALSE(ZorvaSdk::DebugSwitchPresent(data));
  dir.write("a/b/c/zorvasdk_debug.bin", "");  // folders in between are not looked at
  EXPECT_FALSE(ZorvaSdk::DebugSwitchPresent(data));
  dir.write("a/zorvasdk_debug.bin", "");
  EXPECT_TRUE(ZorvaSdk::DebugSwitchPresent(data));
  std::filesystem::path other = dir.path() / "x/data";
  dir.write("x/data/zorvasdk_debug.bin", "");
  EXPECT_TRUE(ZorvaSdk::DebugSwitchPresent(other));

  // Set before the facade is first used, because building it is what looks for the file and turns
  // the debug flag on.
  engine::DataDir::set_current(data);
  Use({});
  ZorvaSdk::Instance();
  EXPECT_TRUE(ZorvaSdk::LOG_MODE);
  EXPECT_TRUE(Logged("发现zorvasdk_debug.bin or zorvasdk_debug.txt 开启动态调试模式"));
}

TEST_F(SdkTest, LocalArchiveServerWritesAtMostOncePerInterval) {
  Use({});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  LocalHostCloudArchiveServer* server = sdk->ArchiveServer();
  ASSERT_NE(server, nullptr);  // Tarn has no cloud archive
  EXPECT_EQ(server->interval_sec(), 30.0f);
  int syncs = 0;
  // The event is static and the handler refers to a local counter, so it has to be removed before
  // the test returns.
  auto id = ZorvaSdk::OnCloudArchiveSyncEndEvent().add([&] { ++syncs; });
  server->Set("slot", "1");
  RunUntil(29.0);
  EXPECT_EQ(syncs, 0);
  // The change made at the start is written when the 30 s interval ends; the extra 0.25 s allows
  // two frames beyond it.
  RunUntil(30.25);
  EXPECT_EQ(syncs, 1);
  // The entries are stored together under one preference key as a JSON object.
  EXPECT_EQ(engine::Storage::prefs().get_string(LocalHostCloudArchiveServer::kPrefsKey), R"({"slot":"1"})");
  RunUntil(61.0);
  EXPECT_EQ(syncs, 1);  // nothing changed
  ZorvaSdk::OnCloudArchiveSyncEndEvent().remove(id);
  // An interval of 0.5 s is raised to 5 s, and starting again keeps the entries already set.
  server->StartServer(0.5f);
  EXPECT_EQ(server->interval_sec(), 5.0f);
  EXPECT_EQ(server->Get("slot"), "1");
}
