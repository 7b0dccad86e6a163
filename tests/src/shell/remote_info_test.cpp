// The game manager's remote configuration request: one answer per request, the channel's text
// when it comes within the 3-second limit (frame time), the default handler otherwise.
#include <functional>
#include <string>

#include "src/shell/game_manager.hpp"
#include "src/shell/startup_services.hpp"
#include "tests/src/shell/shell_fixture.hpp"

namespace {

// Replaces the remote configuration hook with one that only stores the answer callback, so a test
// decides at which frame the answer arrives, if at all. The two counters show which handler ran
// and how often.
struct RemoteInfo : ShellFixture {
  std::function<void(const std::string&)> pending;  // the channel's answer, held by the test
  int successes = 0, defaults = 0;
  std::string value;

  void SetUp() override {
    ShellFixture::SetUp();
    cadenza::GameManager::ResetSingleton();
    cadenza::StartupServices::Reset();
    cadenza::StartupServices::hooks.requestRemoteConfig = [this](std::function<void(const std::string&)> done, float) {
      pending = std::move(done);
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the fixture goes away.
    cadenza::StartupServices::Reset();
    ShellFixture::TearDown();
    cadenza::GameManager::ResetSingleton();
  }
  void Ask() {
    cadenza::GameManager::Instance()->GetRemoteInfo(
        "music_list", [this](const std::string& v) { ++successes, value = v; }, [this] { ++defaults; });
  }
};

TEST_F(RemoteInfo, NoAnswerRunsTheDefaultOnceTheLimitHasPassed) {
  Ask();
  // Frames last 0.125 s, so 2.875 is the last frame before the 3 s limit, and 3.25 lies two frames
  // past it.
  run_until(2.875);
  EXPECT_EQ(defaults, 0) << "still within the limit";
  run_until(3.25);
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_NE(logged().find("IsNullOrWhitespace"), std::string::npos);
}

TEST_F(RemoteInfo, ALateAnswerIsDroppedAndAnEarlyOneWins) {
  Ask();
  run_until(3.25);
  ASSERT_TRUE(pending);
  pending(R"({"music_list":"late"})");
  EXPECT_EQ(successes, 0) << "the default already ran";
  EXPECT_EQ(defaults, 1);

  // This request starts at 3.25 s and stores a new callback in pending. Its limit falls at 6.25 s,
  // the answer comes at 4.0 s, and running to 8.0 s passes the limit to show that the default
  // stays silent.
  Ask();
  run_until(4.0);
  pending(R"({"music_list":"BR,EN001"})");
  run_until(8.0);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(value, "BR,EN001");
  EXPECT_EQ(defaults, 1) << "the limit of an answered request does nothing";
}

}  // namespace
