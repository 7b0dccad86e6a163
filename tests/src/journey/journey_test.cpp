// The whole journey on the headless game: GameRoot → LoadingHall → MainGame or MusicHall →
// Settlement → the next song, with the real catalogue, loaders, stores in a temporary folder,
// the content pack, the SDK facade and channel, and the autoplay bot. The channel's remote
// configuration is a real HTTP server on 127.0.0.1 whose answer the test holds back or lets go.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "src/gameplay/auto_play.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/hall/first_in.hpp"
#include "src/sdk/analytics_log.hpp"
#include "src/sdk/tarn_publisher.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/static_utlis.hpp"
#include "tests/src/journey/headless_game.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;
using cadenza::test::HeadlessGame;

namespace {

constexpr const char* kFirstSong = "EN108";
// A remote song list the default one differs from: with it in force "rc_musiclist" is stored.
constexpr const char* kRemoteConfig = R"({"music_list":"All,EN108,EN002,EN003,EN004"})";

// The remote configuration document, answered only once the test lets it go. The state is
// shared with the server's threads, which may still be waiting when the test ends.
class HeldConfig {
 public:
  explicit HeldConfig(cadenza::test::HttpServer& server) : s_(std::make_shared<State>()) {
    server.route("GET", "/config.json", [s = s_](const cadenza::test::HttpRequest&) {
      std::unique_lock lock(s->m);
      s->cv.wait(lock, [&] { return s->released; });
      return cadenza::test::HttpResponse{.status = 200, .body = kRemoteConfig};
    });
  }
  ~HeldConfig() { Release(); }
  void Release() {
    std::lock_guard lock(s_->m);
    s_->released = true;
    s_->cv.notify_all();
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
  };
  std::shared_ptr<State> s_;
};

// Lets a held answer go before the game that waits for it is torn down.
struct ReleaseOnExit {
  HeldConfig& config;
  ~ReleaseOnExit() { config.Release(); }
};

std::vector<nlohmann::json> AnalyticsLines(const std::filesystem::path& data) {
  std::vector<nlohmann::json> out;
  for (const auto& line : AnalyticsLog::Tail(AnalyticsLog::DefaultPath(data), 0)) out.push_back(nlohmann::json::parse(line));
  return out;
}

bool HasLine(const std::vector<nlohmann::json>& lines, const std::string& kind, const std::string& name,
             const std::string& key, const nlohmann::json& value) {
  for (const auto& j : lines)
    if (j["kind"] == kind && j["name"] == name && j["items"].contains(key) && j["items"][key] == value) return true;
  return false;
}

struct Journey : ::testing::Test {
  cadenza::test::TempDir dir;
  cadenza::test::HttpServer server;

  // Offline: the start-up goes on by the offline allowance; the configuration server is on the
  // loopback and answers whatever the reachability says.
  void SetUp() override { engine::Device::get().set_reachability_override(engine::NetworkReachability::NotReachable); }
  void TearDown() override {
    engine::Device::get().set_reachability_override(std::nullopt);
    engine::Storage::close();
  }
  cadenza::test::HeadlessGameOptions Options(int songs, bool answersAtOnce) {
    return {.songs = songs,
            .settings = {{"remote_config_url", server.url("/config.json")}},
            .webAnswersAtOnce = answersAtOnce};
  }
  // A first run whose configuration answers at once, so the list and its version are stored.
  void PlayFirstRun() {
    server.route("GET", "/config.json", cadenza::test::HttpResponse{.status = 200, .body = kRemoteConfig});
    HeadlessGame first(dir.path(), Options(1, true));
    first.Start();
    ASSERT_TRUE(first.UntilDone());
    server.clear_requests();
  }
};

TEST_F(Journey, NewPlayerOfflineGetsTheDefaultListAfterTheLimitAndPlaysTheFirstSong) {
  HeldConfig config(server);  // never answers within the run
  HeadlessGame run(dir.path(), Options(1, false));
  ReleaseOnExit release{config};
  run.Start();
  ASSERT_TRUE(run.UntilDone()) << "scenes so far: " << run.scenes.size() << " loaded "
                               << (Sliders::sliders && Sliders::sliders->loaded) << " start "
                               << (Sliders::sliders && Sliders::sliders->StartPlay) << " overlay "
                               << (Sliders::sliders && Sliders::sliders->newPlayerPrefab &&
                                   Sliders::sliders->newPlayerPrefab->active_self())
                               << " frame " << run.eng.time().frame;

  ASSERT_GE(run.scenes.size(), 4u);
  EXPECT_EQ(run.scenes[0], "GameRoot");
  EXPECT_EQ(run.scenes[1], "LoadingHall");
  EXPECT_EQ(run.scenes[2], "MainGame") << "a new player goes straight into the first song";
  EXPECT_EQ(run.scenes[3], "Settlement");
  // The song list waited for the configuration for 3 s of frame time, then took the default.
  ASSERT_GE(run.musicListFrame, 0);
  EXPECT_GE(run.musicListFrame - run.FrameOf("LoadingHall"), 180);
  EXPECT_LT(run.musicListFrame - run.FrameOf("LoadingHall"), 240);
  EXPECT_FALSE(engine::Storage::prefs().has_key("rc_musiclist")) << "the default list stores no variant";
  EXPECT_GE(server.requests().size(), 1u) << "the channel asked the configuration server";

  ASSERT_EQ(run.results.size(), 1u);
  const SettlementOutcome& r = run.results[0];
  EXPECT_EQ(r.song, kFirstSong);
  EXPECT_TRUE(r.passed);
  EXPECT_GT(r.score, 0);
  EXPECT_EQ(r.best, r.score);
  EXPECT_EQ(engine::Storage::secure().get_int(r.song, 0), r.score);
  EXPECT_EQ(engine::Storage::prefs().get_int("freerevive", -1), 0);
  EXPECT_EQ(engine::Storage::prefs().get_int("isNewPlayer", -1), 0);
  EXPECT_FALSE(GameManager::Instance()->configCenter->IsNewPlayer());
  EXPECT_EQ(engine::Storage::prefs().get_string("SelectedMusic"), r.next);
  EXPECT_EQ(engine::Storage::secure().get_int("coinNum", 0), r.coins_total);
  EXPECT_EQ(r.star_total, r.stars);

  // The SDK logged in (the first-run object submitted the role record) and every screen's
  // analytics reached the channel's log in the data folder.
  ASSERT_TRUE(TarnPublisher::Instance().lastExtraData().has_value());
  EXPECT_EQ(TarnPublisher::Instance().lastExtraData()->roleName, "角色名称");
  const auto lines = AnalyticsLines(dir.path());
  EXPECT_TRUE(HasLine(lines, "event", "startAPP_loading", "view_state", "首帧"));
  EXPECT_TRUE(HasLine(lines, "event", "startAPP_loading", "view_state", "尾帧"));
  EXPECT_TRUE(HasLine(lines, "event", "level", "level_status", "开始"));
  EXPECT_TRUE(HasLine(lines, "event", "UE", "view_show", "胜利"));
  EXPECT_TRUE(HasLine(lines, "user_property", "", "start_app_olduser", "level"));
  bool loadingTimeIsNumber = false;
  for (const auto& j : lines)
    if (j["name"] == "startAPP_loading" && j["items"].contains("loading_time"))
      loadingTimeIsNumber = j["items"]["loading_time"].is_number_float();
  EXPECT_TRUE(loadingTimeIsNumber) << "loading_time is sent as a float";
  for (const auto& j : lines) EXPECT_TRUE(j["kind"] != "event" || j["level"] == 10) << j.dump();
}

TEST_F(Journey, ReturningPlayerGoesWhereTheStoredTargetSaysWithoutAskingTheServer) {
  ASSERT_NO_FATAL_FAILURE(PlayFirstRun());
  EXPECT_EQ(engine::Storage::prefs().get_string("rc_musiclist"), "qvdr_list_firebase");
  struct Case {
    const char* target;
    const char* scene;
  };
  for (const Case c : {Case{"home", "MusicHall"}, Case{"level", "MainGame"}}) {
    SCOPED_TRACE(c.target);
    engine::Storage::prefs().set_string("start_app_olduser", c.target);
    HeadlessGame again(dir.path(), Options(1, true));
    again.Start();
    ASSERT_TRUE(again.Until([&] { return again.scenes.size() >= 3; }));
    EXPECT_EQ(again.scenes[2], c.scene);
    // The list, its version and the target are stored: no remote request at all.
    EXPECT_TRUE(server.requests().empty());
    // A song played from either place books as before.
    ASSERT_TRUE(again.UntilDone());
    EXPECT_GT(again.results.at(0).score, 0);
  }
}

TEST_F(Journey, ThePlayersRecordIsWrittenAfterASongAndOnPauseAtMostEveryThreeMinutes) {
  TimePoint now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{20};
  StaticUtlis::SetClock([&now] { return now; });
  struct RestoreClock {
    ~RestoreClock() { StaticUtlis::SetClock({}); }
  } restore;
  server.route("GET", "/config.json", cadenza::test::HttpResponse{.status = 200, .body = kRemoteConfig});
  HeadlessGame run(dir.path(), Options(1, true));
  run.Start();
  ASSERT_TRUE(run.UntilDone());
  const auto record = dir / "userPoint.json";
  ASSERT_TRUE(std::filesystem::exists(record)) << "the results screen writes the record";
  auto j = nlohmann::json::parse(cadenza::test::TempDir::read(record));
  EXPECT_EQ(j["totalPoint"], engine::Storage::secure().get_int("totalPoint", -1));
  EXPECT_GT(j["totalPoint"].get<int>(), 0);
  EXPECT_EQ(j["date"], "12/18/2026 00:00:00");

  // Paused by a returning player: written again only once 3 minutes have passed.
  std::filesystem::remove(record);
  now += std::chrono::seconds{90};
  GameManager::Instance()->OnApplicationPause(true);
  EXPECT_FALSE(std::filesystem::exists(record));
  now += std::chrono::seconds{90};
  // As the window reports it: the game went to the background.
  run.input.events().app(engine::InputEvent::AppState::Background);
  run.eng.step();
  EXPECT_TRUE(std::filesystem::exists(record));
}

TEST_F(Journey, GameOverOffersARetryOfTheSameSong) {
  ASSERT_NO_FATAL_FAILURE(PlayFirstRun());
  const std::string song = engine::Storage::prefs().get_string("SelectedMusic");
  const int best = engine::Storage::secure().get_int(song, 0);
  HeadlessGame run(dir.path(), Options(2, true));
  run.runner->configureBot = [](AutoPlay& bot) {
    bot.missEvery = 1;  // no tile is tapped
    bot.takeRevive = false;
  };
  run.Start();
  ASSERT_TRUE(run.UntilDone());
  ASSERT_EQ(run.results.size(), 2u);
  for (const SettlementOutcome& r : run.results) {
    EXPECT_EQ(r.song, song);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.next, r.song) << "the results screen offers the same song again";
    EXPECT_EQ(r.best, best) << "a failed try keeps the song's best";
  }
  EXPECT_EQ(engine::Storage::prefs().get_string("SelectedMusic"), song);
  EXPECT_TRUE(HasLine(AnalyticsLines(dir.path()), "event", "UE", "view_show", "失败"));
}

// The configuration arrives in time (its list is used) or after the 3-second limit (the default
// list is used and the late answer, once it arrives, changes nothing).
TEST_F(Journey, RemoteConfigurationCountsOnlyWithinItsLimit) {
  struct Case {
    bool late;
    const char* variant;  // stored "rc_musiclist", "" for none
  };
  for (const Case c : {Case{false, "qvdr_list_firebase"}, Case{true, ""}}) {
    SCOPED_TRACE(c.late ? "late" : "in time");
    cadenza::test::TempDir data;
    cadenza::test::HttpServer config_server;
    HeldConfig config(config_server);
    if (!c.late) config.Release();
    {
    HeadlessGame run(data.path(), {.songs = 1,
                                   .settings = {{"remote_config_url", config_server.url("/config.json")}},
                                   .webAnswersAtOnce = !c.late});
    ReleaseOnExit release{config};
    run.Start();
    ASSERT_TRUE(run.Until([&] { return run.FrameOf("MainGame") >= 0; }));
    const std::string list = engine::Storage::prefs().get_string("music_list");
    if (c.late) {
      config.Release();
      ASSERT_TRUE(run.Until([&] { return run.web->in_flight() == 0; }));
      run.Until([] { return false; }, 10);  // the answer's continuation runs on the main thread
    }
    EXPECT_EQ(engine::Storage::prefs().get_string("rc_musiclist"), c.variant);
    EXPECT_EQ(engine::Storage::prefs().get_string("music_list"), list) << "a late answer changes nothing";
    if (!c.late) {
      EXPECT_EQ(list, "EN108,EN002,EN003,EN004");
    }
    ASSERT_TRUE(run.UntilDone());
    EXPECT_EQ(run.results.at(0).song, kFirstSong);
    }
    engine::Storage::close();
  }
}

}  // namespace
