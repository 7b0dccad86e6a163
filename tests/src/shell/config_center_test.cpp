/*
 * Checks that the player switches live in the preference stores and that GameSetting takes its
 * values from the current settings. Each ConfigCenter test works on real stores in its own
 * temporary folder and can call open() midway to act out a restart. Values are then read back
 * through a ConfigCenter, or straight from the stores to pin their form.
 */
#include <filesystem>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/storage/settings.hpp"
#include "shell_fixture.hpp"
#include "src/core/config_center.hpp"

using namespace cadenza;

namespace {

struct ConfigCenterTest : ShellFixture {
  std::filesystem::path dir;
  std::unique_ptr<engine::PrefStore> prefs;
  // Built on *prefs and declared after it, so it is destroyed first.
  std::unique_ptr<engine::SecurePrefStore> secure;
  void SetUp() override {
    ShellFixture::SetUp();
    // The test name and process id keep parallel runs out of each other's folders.
    dir = std::filesystem::temp_directory_path() /
          ("cadenza-config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    open();
  }
  // Drops the secure store before replacing the one beneath it. The secret comes from the same
  // folder again, so values written before a reopen stay readable.
  void open() {
    secure.reset();
    prefs = engine::PrefStore::open(dir / "prefs.db");
    secure = std::make_unique<engine::SecurePrefStore>(*prefs, engine::load_pref_secret(dir));
  }
  void TearDown() override {
    secure.reset();
    prefs.reset();
    std::filesystem::remove_all(dir);
    ShellFixture::TearDown();
  }
};

}  // namespace

TEST_F(ConfigCenterTest, EmptyStoreReadsEverySwitchOnAndPlayNumZero) {
  ConfigCenter c(*prefs, *secure);
  // Cleared first, so the checks prove that Init() overwrites the fields and does not just leave
  // their initial values.
  c.isVibration = c.isNewPlayer = false;
  c.Init();
  EXPECT_TRUE(c.isVibration);
  EXPECT_TRUE(c.isNewPlayer);
  EXPECT_TRUE(c.IsEffect());
  EXPECT_TRUE(c.IsVibration());
  EXPECT_TRUE(c.IsNewPlayer());
  EXPECT_TRUE(c.IsScreenVibration());
  EXPECT_TRUE(c.IsHitEffict());
  EXPECT_EQ(c.PlayNum(), 0);
}

TEST_F(ConfigCenterTest, TheStoreNotTheInstanceHoldsTheValue) {
  ConfigCenter a(*prefs, *secure);
  ConfigCenter b(*prefs, *secure);
  EXPECT_TRUE(b.IsEffect());
  a.SetIsEffect(false);
  EXPECT_TRUE(b.isEffict) << "b's copy is stale until it reads";
  EXPECT_FALSE(b.IsEffect());
  EXPECT_FALSE(b.isEffict) << "a read refreshes the field";
  // The key is spelt isEffect although the field is isEffict. The fallback -1 tells a missing key
  // from a stored 0.
  EXPECT_EQ(prefs->get_int("isEffect", -1), 0) << "stored as the integer 0";
  a.SetIsVibration(true);
  EXPECT_EQ(prefs->get_int("isVibration", -1), 1);
}

TEST_F(ConfigCenterTest, SwitchesPersistAcrossReopen) {
  {
    // The inner scope ends this object before open() replaces the stores it was given.
    ConfigCenter c(*prefs, *secure);
    c.SetIsNewPlayer(false);
    c.SetIsVibration(false);
    c.SetIsScreenVibration(false);
    c.SetIsHitEffict(false);
    c.SetPlayNum(12);
  }
  open();
  ConfigCenter c(*prefs, *secure);
  c.Init();
  EXPECT_FALSE(c.isNewPlayer);
  EXPECT_FALSE(c.isVibration);
  EXPECT_FALSE(c.IsScreenVibration());
  EXPECT_FALSE(c.IsHitEffict());
  EXPECT_TRUE(c.IsEffect());
  EXPECT_EQ(c.PlayNum(), 12);
  EXPECT_FALSE(prefs->has_key("play_num")) << "play_num lives in the obfuscating store";
  EXPECT_TRUE(secure->has_key("play_num"));
}

TEST_F(ConfigCenterTest, GameSettingFollowsTheSettings) {
  engine::Settings s;
  s.set("channel", "Ios");
  s.set("analytics", "GravityEngine");
  engine::Settings::set_current(s);
  GameSetting* g = GameSetting::Instance();
  EXPECT_TRUE(g->IsIos());
  EXPECT_FALSE(g->IsAndroid());
  EXPECT_TRUE(g->isGravityEngine());
  eng->load_scene_now("B");  // the created one was not kept across the scene change
  s.set("channel", "Martian");
  s.set("analytics", "NoAnalytics");
  engine::Settings::set_current(s);
  // The settings must be in place before this line, as the checks after it expect the component to
  // have taken them up.
  GameSetting& placed = eng->scene().create("Setting").add_component<GameSetting>();
  EXPECT_EQ(GameSetting::Instance(), &placed);
  EXPECT_TRUE(placed.IsNoAd()) << "unknown channel falls back to NoAd";
  EXPECT_FALSE(placed.isGravityEngine());
  EXPECT_NE(logged().find("unknown channel 'Martian'"), std::string::npos);
  // Current settings are shared by the process, so the defaults are put back.
  engine::Settings::set_current({});
  for (auto [name, type] : {std::pair{"Android", ChannelType::Android}, std::pair{"WeiXin", ChannelType::WeiXin},
                            std::pair{"TiKTok", ChannelType::TiKTok}}) {
    EXPECT_EQ(ChannelTypeFromName(name), type);
    EXPECT_EQ(ChannelTypeName(type), name);
  }
}
