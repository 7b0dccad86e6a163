/*
 * Drives the loading screen through real engine frames while the fixture's server supplies, delays
 * or withholds the song's audio and chart. SetUp must select a song and register both scenes
 * before Open loads the screen. Open then swaps in a Track function that turns tracked events into
 * text lines for the tests to search. The screen is destroyed once the game scene takes over, so
 * pointers and references to it are good only until then.
 */
#include "src/screens/loading_music.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "src/shell/game_manager.hpp"
#include "tests/src/content/content_fixture.hpp"

namespace cadenza {
namespace {

using test::HttpResponse;

class LoadingMusicTest : public test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    clock.set_step_sec(0.5);
    engine.set_max_delta_sec(0.5f);  // or the engine would clamp each step to its 0.25 s default
    engine.add_system(engine::Phase::Animate, tweens);
    // The manager is a singleton and its music center is given raw pointers to this fixture's
    // stores. Starting from a reset keeps a test from meeting the center of an earlier one.
    GameManager::ResetSingleton();
    gm = GameManager::Instance();
    MusicCenter& c = gm->CreateMusicCenter(prefs.get(), &secure, data.path());
    // A catalogue of one song whose audio and chart addresses both lead to the fixture's server,
    // so each test decides by its routes what arrives.
    std::string text = "[{\"musicId\":\"S0001\",\"musicName\":\"First\",\"musicFile\":\"" + server.url("/bgm/S0001.mp3") +
                       "\",\"json_qvdr\":\"" + server.url("/json/S0001.json") + "\"}]";
    c.InitLoadingInfo(text, nullptr);
    gm->SetSelectedMusic("S0001");
    RegisterLoadingGameScene(engine);
    engine.register_scene("MainGame", [](engine::Scene&) {});
  }
  void TearDown() override {
    // Comes first so that a route handler still spinning on the flag can return, even when the
    // test ended early on a failed assertion.
    release = true;
    // The tween manager is a member of this class and dies before the base fixture's members, so
    // the engine has to let go of it here.
    engine.remove_system(tweens);
    ContentTest::TearDown();
  }
  LoadingMusic& Open() {
    engine.load_scene_now("LoadingGame");
    auto* screen = engine.find_component<LoadingMusic>();
    EXPECT_NE(screen, nullptr);
    // Set before any frame is run by the test, so that events from the first frame on are
    // recorded. A line reads "event key=value", with one more pair for each further value.
    screen->services.Track = [this](const std::string& e, const LoadingMusicServices::Values& v) {
      std::string line = e;
      for (auto& [k, val] : v) line += " " + k + "=" + val;
      events.push_back(line);
    };
    return *screen;
  }
  bool Has(const std::string& line) const { return std::find(events.begin(), events.end(), line) != events.end(); }

  engine::TweenManager tweens;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(data / "prefs.db");
  engine::SecurePrefStore secure{*prefs, engine::PrefSecret{4}};
  GameManager* gm = nullptr;
  std::vector<std::string> events;
  // Atomic because the route handler polls it while the test's own thread is pumping frames.
  std::atomic<bool> release{false};
};

TEST_F(LoadingMusicTest, BarStopsAt70PercentWhileLoadingThenFillsAndLeavesForTheGame) {
  // The audio is held back until the test lets it go.
  server.route("GET", "/bgm/S0001.mp3", [this](const test::HttpRequest&) {
    while (!release) std::this_thread::yield();
    return HttpResponse{.body = mp3};
  });
  server.route("GET", "/json/S0001.json", HttpResponse{.body = "[]"});
  LoadingMusic& screen = Open();
  // Waiting for the chart first leaves the audio as the one thing outstanding.
  test::pump_until(engine, [&] { return !screen.json1.empty(); });
  engine.run_frames(12);  // 6 s on the manual clock
  ASSERT_NE(screen.text, nullptr);
  EXPECT_EQ(screen.text->text, "70 %");
  EXPECT_EQ(screen.json1, "[]");
  EXPECT_EQ(screen.clip1, nullptr);
  EXPECT_EQ(screen.index_, 8u);  // segments at 0 %, 10 % ... 70 % lit
  EXPECT_TRUE(Has("game_play_loading view_state=首帧"));

  release = true;
  // The switch can complete within a single pump step, so either a pending game scene or a
  // vanished screen counts as having left.
  test::pump_until(engine, [&] { return engine.pending_scene() == "MainGame" || !engine.find_component<LoadingMusic>(); });
  EXPECT_TRUE(Has("game_play_loading view_state=end"));
  EXPECT_TRUE(Has("game_play_loading view_state=尾帧"));
  ASSERT_GE(events.size(), 4u);
  // Finding the text at position 0 is a prefix test; the measured time after it differs from run
  // to run.
  EXPECT_EQ(events[events.size() - 1].rfind("game_play_loading loading_time=", 0), 0u) << events.back();
}

TEST_F(LoadingMusicTest, OfflineWithoutAllowanceShowsThePopupAndLoadsNothing) {
  engine.load_scene_now("LoadingGame");
  auto* screen = engine.find_component<LoadingMusic>();
  ASSERT_NE(screen, nullptr);
  // Replaced after the scene is loaded but before the first frame, so the frames below see the
  // network as down.
  screen->services.SimpleCheckNet = [] { return false; };
  screen->services.Track = [this](const std::string& e, const LoadingMusicServices::Values& v) {
    events.push_back(e + " " + v.at(0).first + "=" + v.at(0).second);
  };
  engine.run_frames(3);
  EXPECT_TRUE(screen->networkPopup.get()->active_in_hierarchy());
  EXPECT_TRUE(Has("game_play_loading view_state=loading_failed"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LoadingMusicTest, FailedChartIsRetriedEverySecondUntilItArrives) {
  server.route("GET", "/bgm/S0001.mp3", HttpResponse{.body = mp3});
  LoadingMusic& screen = Open();
  // No chart route exists yet, so the first attempt fails. The route is added only after that
  // error is tracked, which leaves it to a retry to fetch the chart.
  test::pump_until(engine, [&] { return Has("game_play_loading view_state=错误原因：error_JsonFail"); });
  server.route("GET", "/json/S0001.json", HttpResponse{.body = "[]"});
  // Once both arrive the screen leaves for the game and is gone: look it up, never touch it then.
  test::pump_until(engine, [&] { return !engine.find_component<LoadingMusic>() || !screen.json1.empty(); });
  std::size_t chartRequests = 0;
  for (auto& r : server.requests()) chartRequests += r.path == "/json/S0001.json";
  // At least one failed request and one answered; the exact number depends on timing.
  EXPECT_GE(chartRequests, 2u);
}

}  // namespace
}  // namespace cadenza
