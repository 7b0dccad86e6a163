// The first-run object of the first scene: one copy however often the scene loads, the splash
// asked for only when nobody is logged in, and the role record submitted after each login.
#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "src/hall/first_in.hpp"
#include "src/sdk/tarn_publisher.hpp"
#include "tests/support/log_capture.hpp"

using namespace cadenza;

namespace {

// Each test runs its own engine on a manual clock, but the publisher and FirstIn::Instance belong
// to the whole process, so SetUp clears both. "First" holds one FirstIn node and "Other" is empty,
// which lets a test leave the first scene and come back. What happened is read from the publisher:
// its login listeners, splash count and last submitted record.
struct FirstInTest : ::testing::Test {
  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  TarnPublisher& publisher = TarnPublisher::Instance();

  void SetUp() override {
    publisher.Reset();
    // The static pointer outlives a test's engine, so one left by the previous test must not be
    // seen here.
    FirstIn::Instance = nullptr;
    eng.register_scene("First", [](engine::Scene& s) { s.create("FirstIn").add_component<FirstIn>(); });
    eng.register_scene("Other", [](engine::Scene&) {});
  }
  void TearDown() override { publisher.Reset(); }
  std::size_t Copies() { return eng.find_components<FirstIn>().size(); }
};

TEST_F(FirstInTest, LoadingTheFirstSceneTwiceLeavesOneCopyThatSubmitsOnce) {
  eng.load_scene_now("First");
  eng.step();
  eng.load_scene_now("Other");
  eng.load_scene_now("First");
  eng.step();  // the second copy's removal is deferred to the end of a frame
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(publisher.OnLoginSuccess.size(), 1u) << "only the copy that stayed listens";

  cadenza::test::LogCapture log;
  publisher.ReportLogin(true);
  EXPECT_TRUE(log.contains("登录成功,进入游戏..."));
  ASSERT_TRUE(publisher.lastExtraData().has_value());
  const TARNUserExtraData& d = *publisher.lastExtraData();
  // The whole text is compared, so key order and value types count: roleLevel is the string "1",
  // serverID a bare number.
  EXPECT_EQ(d.ToJson(),
            R"({"dataType":2,"roleID":"角色_ID","roleName":"角色名称","roleLevel":"1","serverID":12345,)"
            R"("serverName":"1大区","moneyNum":100,"vip":"1","roleGender":1,"professionID":"123",)"
            R"("professionName":"圣骑士","power":"123456789","partyID":"123","partyName":"宇宙无敌超级厉害帮"})");
}

TEST_F(FirstInTest, SplashOnlyWhenNobodyIsLoggedIn) {
  eng.load_scene_now("First");
  EXPECT_EQ(publisher.splashRequests(), 1);
  FirstIn::Instance->node().destroy();
  // Destruction waits for the end of a frame, so the listener check needs this step first.
  eng.step();
  EXPECT_TRUE(publisher.OnLoginSuccess.empty()) << "a destroyed copy no longer listens";

  publisher.ReportLogin(true);
  eng.load_scene_now("Other");
  eng.load_scene_now("First");
  // The count runs on across loads: the 1 is from the first load.
  EXPECT_EQ(publisher.splashRequests(), 1) << "logged in: no splash";
}

TEST_F(FirstInTest, FailuresAndAccountEventsAreLoggedAndSubmitNothing) {
  eng.load_scene_now("First");
  cadenza::test::LogCapture log;
  publisher.ReportInit(false);
  publisher.ReportLogin(false);
  publisher.ReportSwitchAccount();
  publisher.ReportLogout();
  for (const char* line : {"SDK初始化失败！", "登录失败！", "切换账号成功！", "Account switching succeeded", "用户账号登出！"})
    EXPECT_TRUE(log.contains(line)) << line;
  EXPECT_FALSE(publisher.lastExtraData().has_value());
}

}  // namespace
