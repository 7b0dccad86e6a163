/*
 * Tests the ad panel, the loading page, the ad manager and the built-in ad channel on simulated
 * engine time. A test picks its configuration with Use, which must come before the SDK singleton
 * is created, then steps the engine to chosen times and checks callbacks, nodes and log text. A
 * scripted channel records what reaches it, so timing and events can be compared exactly. Other
 * tests use the default channel, its analytics file and a local HTTP server.
 */
#include <fstream>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "src/ads/ad.hpp"
#include "src/ads/enum_dot.hpp"
#include "src/ads/load_ads.hpp"
#include "src/ads/native_ad_controller.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/http_server.hpp"
#include "src/ads/rl_ads_manager.hpp"
#include "src/sdk/analytics_log.hpp"
#include "src/sdk/house_ads.hpp"
#include "src/sdk/sdk_bindings.hpp"
#include "src/sdk/tarn_sdk.hpp"
#include "tests/src/sdk/sdk_fixture.hpp"

using namespace cadenza;

namespace {

// A channel whose video becomes ready at a chosen poll and whose interstitial can be switched on.
struct PollSdk : BaseSdk {
  // The SDK creates and owns the channel through the registry, so a test reaches it through this
  // pointer. It does not own the object and is set once ZorvaSdk::Instance() has built the
  // channel.
  static inline PollSdk* last = nullptr;
  int videoAtPoll = 0;  // 0: never
  bool inters = false;
  int polls = 0;
  std::vector<double> videoShownAt, intersShownAt;
  std::vector<std::pair<std::string, KVItems>> tracked;
  std::vector<KVItems> properties;
  PollSdk() { last = this; }
  void InitSdk(SdkAction s, SdkAction) override { s(); }
  // With videoAtPoll at 5, four calls answer false and the fifth answers true. At 0 the test stops
  // before the increment, so polls stays 0.
  bool HasVideo() override { return videoAtPoll != 0 && ++polls >= videoAtPoll; }
  void ShowVideo(const std::string&, SdkAction success, SdkAction) override {
    videoShownAt.push_back(engine::Engine::get().time().time_sec);
    // Success is reported inside the call, so the time recorded above is also the time of the
    // reward.
    success();
  }
  bool HasInters() override { return inters; }
  void ShowInters(const std::string&, SdkAction onClose) override {
    intersShownAt.push_back(engine::Engine::get().time().time_sec);
    if (onClose) onClose();
  }
  // The event level is dropped here; the analytics test further down checks it in the written
  // file.
  void Track(const std::string& n, const KVItems& items, EventLevel) override { tracked.emplace_back(n, items); }
  void TrackUserProperty(const KVItems& items) override { properties.push_back(items); }
};

// Runs before main, so the class name is known by the time a test asks for it in sdk_class.
const bool registered = [] {
  SdkClassRegistry::Register("Test.PollSdk", [] { return std::unique_ptr<BaseSdk>(new PollSdk()); });
  return true;
}();

struct AdsTest : SdkFixture {
  Ad* ad = nullptr;
  int continues = 0, lives = 0, missHidden = 0;
  std::vector<float> speeds;
  void SetUp() override {
    SdkFixture::SetUp();
    // The manager and the loading page outlive a test unless reset. They are cleared on both
    // sides, so no test inherits another's page state or leaves its own behind.
    RLAdsManager::ResetSingleton();
    LoadAds::ResetSingleton();
  }
  void TearDown() override {
    SdkFixture::TearDown();
    RLAdsManager::ResetSingleton();
    LoadAds::ResetSingleton();
  }
  void MakePanel() {
    engine::Node& root = eng->scene().create("Canvas");
    ad = &Ad::Create(root);
    // The hooks stand for the game behind the panel. They count calls, which lets a test show that
    // a reward was given once or not at all.
    ad->hooks.Continue = [&] { ++continues; };
    ad->hooks.AddLife = [&] { ++lives; };
    ad->hooks.HideMissPanel = [&] { ++missHidden; };
    ad->hooks.SetReviveCountdownSpeed = [&](float s) { speeds.push_back(s); };
  }
};

}  // namespace

TEST(EnumDot, EveryMemberRoundTripsThroughItsText) {
  for (int i = 0; i < kEnumDotEventCount; ++i) {
    auto n = ToString(static_cast<EnumDotEvent>(i));
    ASSERT_FALSE(n.empty()) << i;
    // Converting the text back must give the same number. Two members sharing one text would fail
    // here, since one text cannot lead back to both.
    EXPECT_EQ(static_cast<int>(*EnumDotEventFromName(n)), i) << n;
  }
  for (int i = 0; i < kEnumDotItemCount; ++i) {
    auto n = ToString(static_cast<EnumDotItem>(i));
    ASSERT_FALSE(n.empty()) << i;
    EXPECT_EQ(static_cast<int>(*EnumDotItemFromName(n)), i) << n;
  }
  for (int i = 0; i < kEnumDotDataCount; ++i) {
    auto n = ToString(static_cast<EnumDotData>(i));
    ASSERT_FALSE(n.empty()) << i;
    // "home", "shop", ... are also event names, but within the value table each text is unique.
    EXPECT_EQ(static_cast<int>(*EnumDotDataFromName(n)), i) << n;
  }
  EXPECT_EQ(kEnumDotDataCount, 57);
  EXPECT_EQ(ToString(EnumDotData::close_click), "close_click");
  // The number and the odd spellings are pinned on purpose: reordering the members or correcting a
  // text would change what is sent, and this test would fail.
  EXPECT_EQ(static_cast<int>(EnumDotData::loading_ture), 28);
  EXPECT_EQ(ToString(EnumDotItem::scenc), "scenc");
  EXPECT_EQ(ToString(EnumDotEvent::startAPP_loading), "startAPP_loading");
}

TEST_F(AdsTest, VideoReadyAtTheFifthPollIsShownAfterOneAndAQuarterSeconds) {
  Use({{"sdk_class", "Test.PollSdk"}});
  ZorvaSdk::Instance();
  PollSdk::last->videoAtPoll = 5;
  MakePanel();
  eng->step();
  ad->ShowPanel("sliders");
  LoadAds* page = LoadAds::Instance();
  EXPECT_TRUE(page->isCanRotate);
  EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 1.0f);
  // Runs well past the twelfth poll at 3 seconds. The count staying at 5 shows that polling
  // stopped once the video was shown.
  RunUntil(4.0);
  ASSERT_EQ(PollSdk::last->videoShownAt.size(), 1u);
  EXPECT_DOUBLE_EQ(PollSdk::last->videoShownAt[0], 1.25);  // opened at 0 s, polls every 0.25 s
  EXPECT_EQ(page->count, 5);
  EXPECT_FALSE(page->isCanRotate);
  EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 0.0f);
  EXPECT_EQ(continues, 1);
  EXPECT_EQ(missHidden, 1);
  EXPECT_FALSE(ad->node().active_self());
  EXPECT_TRUE(Logged("播放视频广告成功"));
}

TEST_F(AdsTest, NoVideoNoIntersNoticeAfterTwelvePollsPanelHidesLater) {
  Use({{"sdk_class", "Test.PollSdk"}});
  ZorvaSdk::Instance();
  MakePanel();
  eng->step();
  engine::Node& btn = eng->scene().create("AddLifeBtn");
  ad->ShowPanel("life", btn);
  double opened = eng->time().time_sec;
  LoadAds* page = LoadAds::Instance();
  // Polls come every 0.25 s, so 2.875 lies between the eleventh at 2.75 and the twelfth at 3.0.
  // The page must still be loading here and must have given up at 3.0.
  RunUntil(opened + 2.875);
  EXPECT_TRUE(page->isCanRotate);
  // The loading text depends on the language, so either form is accepted.
  EXPECT_EQ(page->load_text->text.rfind("loading", 0) == 0 || page->load_text->text.rfind("加载中", 0) == 0, true);
  RunUntil(opened + 3.0);
  EXPECT_FALSE(page->isCanRotate);
  EXPECT_EQ(page->count, 12);
  EXPECT_TRUE(ad->doFailInPlay);
  EXPECT_TRUE(ad->node().active_self());
  ad->NoAdFailInPlay();  // a second notice while one runs is ignored
  RunUntil(opened + 3.5);
  // The notice began at 3.0, so about half a second has run by now.
  EXPECT_GT(ad->notice_time(), 0.4f);
  // The notice lasts 1.5 seconds: from 3.0 the panel is still there at 4.375 and gone at 4.5.
  RunUntil(opened + 4.375);
  EXPECT_TRUE(ad->node().active_self());
  RunUntil(opened + 4.5);
  EXPECT_FALSE(ad->node().active_self());
  EXPECT_FALSE(ad->doFailInPlay);
  // No ad was shown, so no life is given, and the button passed to ShowPanel is active for another
  // try.
  EXPECT_EQ(lives, 0);
  EXPECT_TRUE(btn.active_self());
  EXPECT_TRUE(PollSdk::last->videoShownAt.empty());
  EXPECT_TRUE(PollSdk::last->intersShownAt.empty());
}

TEST_F(AdsTest, NoVideoButAnInterstitialShowsItThenTheNotice) {
  Use({{"sdk_class", "Test.PollSdk"}});
  ZorvaSdk::Instance();
  PollSdk::last->inters = true;
  MakePanel();
  eng->step();
  ad->ShowPanel("sliders");
  // A quarter second after the twelfth poll, enough for the interstitial to be shown and closed
  // and for the notice to start.
  RunUntil(3.25);
  ASSERT_EQ(PollSdk::last->intersShownAt.size(), 1u);
  EXPECT_TRUE(ad->doFailInPlay);
  EXPECT_EQ(speeds, (std::vector<float>{1.0f}));
  EXPECT_EQ(missHidden, 1);
  // An interstitial is not a rewarded video: it sets the countdown speed and hides the miss panel,
  // but does not continue the game.
  EXPECT_EQ(continues, 0);
}

TEST_F(AdsTest, ManagerEventsGoOutAtLevelTenWithTheirTexts) {
  Use({{"sdk_class", "Test.PollSdk"}});
  ZorvaSdk::Instance();
  RLAdsManager* m = RLAdsManager::Instance();
  int noad = 0, closed = 0;
  // PollSdk::ShowInters closes at once without looking at inters. The manager has to pass that on
  // as closed, not as a missing ad.
  m->ShowInters("结束页", [&] { ++noad; }, [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(noad, 0);
  m->SetUserProp({"language", "Spanish"});
  m->DotEvent("level", "dead_time", 61.5f);
  m->LevelFail("Ode to Joy", 42.25f);
  m->HomePlayFree("Ode to Joy");
  m->InstallVibrateSwitch(false);
  m->StartAppLoading("首帧", 1.26f);
  auto& t = PollSdk::last->tracked;
  // Five events, because the user property travels by its own route and lands in properties.
  ASSERT_EQ(t.size(), 5u);
  ASSERT_EQ(PollSdk::last->properties.size(), 1u);
  EXPECT_EQ(PollSdk::last->properties[0].ToJson(), R"({"language":"Spanish"})");
  EXPECT_TRUE(std::holds_alternative<float>(*t[0].second.Get("dead_time")));
  // Comparing the JSON text checks the key order together with the values.
  EXPECT_EQ(t[1].second.ToJson(), R"({"dead_time":42.25,"level_name":"Ode to Joy","level_status":"失败"})");
  EXPECT_EQ(t[2].first, "home");
  EXPECT_EQ(t[2].second.ToJson(), R"({"music_name":"Ode to Joy","play_btn_click":"free_play"})");
  EXPECT_EQ(t[3].second.ToJson(), R"({"vibrate_switch":"off"})");
  EXPECT_EQ(t[4].first, "startAPP_loading");
  // The loading time goes out rounded to one decimal, 1.26 as 1.3, while the dead time above keeps
  // its 42.25.
  EXPECT_FLOAT_EQ(std::get<float>(*t[4].second.Get("loading_time")), 1.3f);
}

TEST_F(AdsTest, HouseVideoCompletedGrantsClosedEarlyFails) {
  Use({{"house_ad_video_sec", "5"}, {"house_ad_load_sec", "1"}});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  bool ok = false;
  sdk->InitSdk([&] { ok = true; }, [] {});
  ASSERT_TRUE(ok);
  // Without sdk_class in the configuration, the SDK uses TarnSdk.
  auto* tarn = dynamic_cast<TarnSdk*>(sdk->sdk());
  ASSERT_NE(tarn, nullptr);
  ASSERT_FALSE(tarn->house()->promos().empty());  // the pack's songs
  EXPECT_FALSE(sdk->GetVideoFlag());              // still loading
  RunUntil(1.25);
  ASSERT_TRUE(sdk->GetVideoFlag());
  int success = 0, fail = 0, rewardEvents = 0;
  // The event is static and outlives this test, while the callback refers to a local counter. It
  // has to be removed at the end, or a later reward would write to a variable that is gone.
  auto id = ZorvaSdk::OnVideoRewardSuccessEvent().add([&] { ++rewardEvents; });
  sdk->ShowVideo("game_play", [&] { ++success; }, [&] { ++fail; });
  ASSERT_NE(eng->persistent().find("HouseAdOverlay"), nullptr);
  EXPECT_FALSE(sdk->GetVideoFlag());  // one at a time
  double shown = eng->time().time_sec;
  // The video lasts 5 seconds: nothing may be reported at 4.875, and exactly one success by 5.125.
  RunUntil(shown + 4.875);
  EXPECT_EQ(success + fail, 0);
  RunUntil(shown + 5.125);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(rewardEvents, 1);
  // The overlay is looked for after one more step, since a finished overlay need not leave the
  // scene within the same frame.
  eng->step();
  EXPECT_EQ(eng->persistent().find("HouseAdOverlay"), nullptr);

  // The next video has to load again, which takes 1 second, so the flag is checked after 1.25.
  RunUntil(eng->time().time_sec + 1.25);
  ASSERT_TRUE(sdk->GetVideoFlag());
  sdk->ShowVideo("game_play", [&] { ++success; }, [&] { ++fail; });
  RunUntil(eng->time().time_sec + 2.0);
  engine::Node* close = eng->persistent().find("HouseAdOverlay")->find("Close");
  ASSERT_NE(close, nullptr);
  close->get_component<engine::Button>()->click();
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 1);
  // Ten more seconds pass the point where the closed video would have ended. A timer left running
  // would show up as a second success.
  RunUntil(eng->time().time_sec + 10.0);
  EXPECT_EQ(success, 1);  // nothing more once closed
  EXPECT_EQ(rewardEvents, 1);
  ZorvaSdk::OnVideoRewardSuccessEvent().remove(id);
}

TEST_F(AdsTest, AnalyticsLinesAreWrittenAndReadBack) {
  Use({});
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  auto* tarn = dynamic_cast<TarnSdk*>(sdk->sdk());
  ASSERT_NE(tarn, nullptr);
  ASSERT_NE(tarn->analytics(), nullptr);
  // A fixed clock makes the written time comparable as text, down to the milliseconds.
  tarn->analytics()->now_ms = [] { return 1766467800123LL; };  // 2025-12-23T05:30:00.123Z
  RLAdsManager::Instance()->LevelTime("Ode to Joy", 95.5f, 120.25f);
  RLAdsManager::Instance()->UserPropLanguage("Spanish");
  std::filesystem::path file = dir.path() / "data" / AnalyticsLog::kDefaultFile;
  EXPECT_EQ(tarn->analytics()->file(), file);
  // A torn line at the end (a crash mid-write) is not reported.
  { std::ofstream(file, std::ios::app) << R"({"time":"x","kind":"ev)"; }
  // A limit of 0 returns every complete line; the limit of 1 below returns the last one.
  auto lines = AnalyticsLog::Tail(file, 0);
  ASSERT_EQ(lines.size(), 2u);
  auto e = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(e["time"], "2025-12-23T05:30:00.123Z");
  EXPECT_EQ(e["name"], "level");
  EXPECT_EQ(e["level"], 10);
  EXPECT_EQ(e["items"]["level_name"], "Ode to Joy");
  EXPECT_DOUBLE_EQ(e["items"]["level_time"].get<double>(), 95.5);
  auto p = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(p["kind"], "user_property");
  EXPECT_EQ(p["items"]["language"], "Spanish");
  EXPECT_EQ(AnalyticsLog::Tail(file, 1), std::vector<std::string>{lines[1]});
  // A float that binary cannot hold exactly is written as the float's own shortest text.
  { std::ofstream(file, std::ios::app) << "\n"; }
  RLAdsManager::Instance()->LevelFail("Ode to Joy", 83.0866f);
  const std::string last = AnalyticsLog::Tail(file, 1).at(0);
  // Widened to double, 83.0866f would print with further digits. The comma in the searched text
  // makes sure the number stops after 83.0866.
  EXPECT_NE(last.find(R"("dead_time":83.0866,)"), std::string::npos) << last;
}

TEST_F(AdsTest, NativeIconAtThePositionFileElseBetweenTheAnchors) {
  cadenza::test::HttpServer server;  // 404 until the route is added
  Use({{"native_pos_url", server.url("/Pos.json")}});
  ZorvaSdk::Instance()->InitSdk([] {}, [] {});
  // The position is cached in a static, so it is cleared before and after the test to keep other
  // tests from seeing it.
  NativeAdController::Pos.reset();
  engine::Node& lt = eng->scene().create("LeftTop");
  engine::rect_transform_of(lt).set_position({0, 2000});
  engine::Node& rd = eng->scene().create("RightDown");
  engine::rect_transform_of(rd).set_position({1000, 0});
  engine::Node& n = eng->scene().create("NativeAd");
  engine::rect_transform_of(n).set_position({250, 500});
  // The node stays inactive until the component has both anchors, since activating it is what
  // starts the placement.
  n.set_active(false);
  auto& ctl = n.add_component<NativeAdController>();
  ctl.LeftTop = lt.ref();
  ctl.RightDown = rd.ref();
  n.set_active(true);
  cadenza::test::pump_until(*eng, [&] { return Logged("格子坐标获取失败: "); });
  // With no file, the position is the share of the way between the anchors: x is 250 / 1000 =
  // 0.25, and y is measured down from the top, (2000 - 500) / 2000 = 0.75.
  EXPECT_TRUE(Logged("显示格子广告:(x-0.25, y-0.75)")) << log->text();
  EXPECT_NE(eng->persistent().find("HouseNativeIcon"), nullptr);
  EXPECT_FALSE(NativeAdController::Pos);  // a failure is not cached
  n.set_active(false);
  eng->step();
  EXPECT_TRUE(Logged("隐藏格子广告"));
  EXPECT_EQ(eng->persistent().find("HouseNativeIcon"), nullptr);

  server.route("GET", "/Pos.json", {.status = 200, .body = R"({"PosX": 0.84, "PosY": 0.58})"});
  // The failed request left nothing cached, so activating again asks the server a second time and
  // now finds the file.
  n.set_active(true);
  cadenza::test::pump_until(*eng, [&] { return Logged("显示格子广告:(x-0.84, y-0.58)"); });
  ASSERT_TRUE(NativeAdController::Pos);
  n.set_active(false);
  n.set_active(true);  // cached: shown at once, no new request
  // Two requests for three activations: the 404, the successful one, and none for the cached
  // position.
  EXPECT_EQ(server.requests().size(), 2u);
  NativeAdController::Pos.reset();
}
