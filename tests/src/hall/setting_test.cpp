// The hall's settings panel in the real MusicHall scene: the switches (store, drawing, events,
// the music channel's volume), the rows sliding in and out on the manual clock, the about page
// and the language page reached from the list.
#include "src/hall/setting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/hall/tab_panel.hpp"
#include "tests/src/hall/hall_fixture.hpp"

using namespace cadenza;

namespace {

// Member tweens is destroyed before the base fixture's engine, so the engine must let go of it in
// this destructor.
struct SettingPanel : test::HallFixture {
  std::vector<std::string> events;
  engine::TweenManager tweens;

  SettingPanel() : HallFixture("Kids") {
    // Registered in the Animate phase, so each eng.step() also advances the rows' slides; without
    // this the rows would stay at their starting place.
    eng.add_system(engine::Phase::Animate, tweens);
    SoundManager::ResetSingleton();  // an earlier engine's may have gone
    // The hook is static and captures this fixture, which is why the destructor replaces it with
    // an empty one.
    PlayServices::hooks.dotEvent = [this](const std::string& e, const std::vector<std::string>& kv) {
      std::string line = e;
      // The list kv is flat, key then value. An event "install" with {"vibrate_switch", "off"}
      // becomes "install:vibrate_switch=off"; a last key without a value is dropped by the i + 1
      // bound.
      for (std::size_t i = 0; i + 1 < kv.size(); i += 2) line += ":" + kv[i] + "=" + kv[i + 1];
      events.push_back(line);
    };
  }
  ~SettingPanel() override {
    eng.remove_system(tweens);
    PlayServices::hooks = {};
  }
  // The name must exist in the scene, because the result of find is dereferenced unchecked.
  engine::Node& node(const char* name) { return *eng.scene().find(name); }
  TabPanel& tabs() { return *eng.find_component<TabPanel>(); }
  // Opens the hall on the settings tab and lets the fade and the slide finish.
  Setting& ShowSettings() {
    // The hall comes first, since tabs() looks up a component that has to be in the scene. The
    // last of five rows arrives after 0.03 × 5 + 0.25 = 0.40 s, well within these steps.
    OpenHall();
    tabs().SwitchPanel("setting");
    steps(60);
    return *Setting::Instance;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) eng.step();
  }
  static void Click(engine::Node& n) { n.get_component<engine::Button>()->click(); }
  static float X(const engine::RectTransform* rt) { return rt->anchored_position().x; }
};

struct SwitchCase {
  const char* row;    // the row holding the switch
  const char* store;  // its key in the plain store
  const char* event;  // the "install" field reported
};

TEST_F(SettingPanel, EachSwitchFlipsItsStoreRedrawsAndReportsTheNewState) {
  const SwitchCase cases[] = {{"VibrateRow", "isVibration", "vibrate_switch"}, {"SoundRow", "isEffect", "sound_switch"}};
  ShowSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // Child 0 of the switch is the fill, whose width shows the state, and child 1 is the knob,
    // whose x does. Both lambdas read the transform when called, so they serve before and after a
    // click.
    engine::Node& sw = *node(c.row).find("Switch");
    auto fill = [&sw] { return engine::rect_transform_of(*sw.child(0)).size_delta().x; };
    auto knob = [&sw] { return engine::rect_transform_of(*sw.child(1)).anchored_position().x; };
    // Both switches start on, as the stores' defaults say.
    EXPECT_EQ(fill(), 139.0f);
    EXPECT_EQ(knob(), 55.0f);
    // Drops what opening the panel or the previous case reported, so the final comparison sees
    // just these two clicks.
    events.clear();
    Click(sw);
    // The default passed is the opposite of the expected value, so a key that was not written
    // fails the check.
    EXPECT_FALSE(engine::Storage::prefs().get_bool(c.store, true));
    EXPECT_EQ(fill(), 0.0f);
    EXPECT_EQ(knob(), 0.0f);
    Click(sw);
    EXPECT_TRUE(engine::Storage::prefs().get_bool(c.store, false));
    EXPECT_EQ(fill(), 139.0f);
    EXPECT_EQ(knob(), 55.0f);
    EXPECT_EQ(events, (std::vector<std::string>{std::string("install:") + c.event + "=off",
                                                std::string("install:") + c.event + "=on"}));
  }
}

TEST_F(SettingPanel, SoundSwitchSilencesTheMusicChannelAtOnceAndRestoresIt) {
  auto* sm = SoundManager::Instance();
  // The test supplies the source before the panel opens, and later reads the channel's volume from
  // it.
  sm->audioSource = &sm->node().add_component<engine::AudioSource>();
  ShowSettings();
  engine::Node& sw = *node("SoundRow").find("Switch");
  const struct {
    bool on;
    float volume;
  } flips[] = {{false, 0.0f}, {true, 1.0f}, {false, 0.0f}};
  // The switch starts on, so the clicks go off, on, off. The third shows that restoring the volume
  // leaves the switch able to silence it again. No step follows a click: the change must be
  // immediate.
  for (const auto& f : flips) {
    Click(sw);
    EXPECT_EQ(engine::Storage::prefs().get_bool("isEffect", !f.on), f.on);
    EXPECT_EQ(sm->audioSource->volume(), f.volume);
  }
}

TEST_F(SettingPanel, SwitchesAreDrawnFromTheStoredValuesWhenThePanelWakes) {
  // Stored before the hall opens, because the panel reads the value as it wakes. The sound row
  // keeps its default and must stay on, which shows that each row reads its own key.
  engine::Storage::prefs().set_bool("isVibration", false);
  ShowSettings();
  EXPECT_EQ(engine::rect_transform_of(*node("VibrateRow").find("Switch")->child(0)).size_delta().x, 0.0f);
  EXPECT_EQ(engine::rect_transform_of(*node("VibrateRow").find("Switch")->child(1)).anchored_position().x, 0.0f);
  EXPECT_EQ(engine::rect_transform_of(*node("SoundRow").find("Switch")->child(0)).size_delta().x, 139.0f);
}

TEST_F(SettingPanel, RowsSlideInOneAfterAnotherAndOutWhenTheTabIsLeft) {
  // ShowSettings() is not used here: its 60 steps would finish the slide before it could be
  // measured.
  OpenHall();
  tabs().SwitchPanel("setting");
  Setting& setting = *Setting::Instance;
  ASSERT_EQ(setting.settingItems.size(), 5u);
  const float w = GameManager::Instance()->screenwidth;
  // No frame has run since the switch, so opening the tab must itself place the rows one screen
  // width to the right.
  for (auto* rt : setting.settingItems) EXPECT_EQ(X(rt), w);
  // Row i (from 0) waits 0.03 s × (i + 1), then moves linearly over 0.25 s.
  const double dt = clock.step_sec();
  for (int frame = 1; frame <= 30; ++frame) {
    eng.step();
    const double t = frame * dt;
    for (std::size_t i = 0; i < setting.settingItems.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(frame) + " row " + std::to_string(i));
      // Row 0 at t = 0.155 s gives (0.155 - 0.03) / 0.25 = 0.5, half the width. The clamp holds a
      // row at w during its delay and at 0 after its arrival; row 4 moves from 0.15 s to 0.40 s.
      const double progress = std::clamp((t - 0.03 * static_cast<double>(i + 1)) / 0.25, 0.0, 1.0);
      EXPECT_NEAR(X(setting.settingItems[i]), w * (1 - progress), 0.5);
    }
  }
  for (auto* rt : setting.settingItems) EXPECT_EQ(X(rt), 0.0f);
  // Leaving: row i waits 0.03 s × i.
  tabs().SwitchPanel("music");
  // Row 4 waits 0.12 s, so three frames must add up to less than that for it to be still in place
  // while row 0, with no delay, has moved.
  steps(3);
  EXPECT_GT(X(setting.settingItems[0]), 0.0f);
  EXPECT_EQ(X(setting.settingItems[4]), 0.0f);
  steps(30);
  for (auto* rt : setting.settingItems) EXPECT_EQ(X(rt), w);
  // Back again: the slide starts over from the right edge.
  tabs().SwitchPanel("setting");
  steps(30);
  for (auto* rt : setting.settingItems) EXPECT_EQ(X(rt), 0.0f);
}

TEST_F(SettingPanel, AboutShowsOverTheListReportsAndReturns) {
  ShowSettings();
  events.clear();
  // In both places the clickable node is called "Back": the one in the row opens the page, the one
  // under the page returns to the list.
  Click(*node("AboutRow").find("Back"));
  EXPECT_TRUE(node("about").active_self());
  EXPECT_FALSE(node("settinglist").active_self());
  EXPECT_EQ(events, std::vector<std::string>{"install:about_us_action=view_show"});
  Click(*node("about").find("Back"));
  EXPECT_TRUE(node("settinglist").active_self());
  EXPECT_FALSE(node("about").active_self());
}

TEST_F(SettingPanel, LanguageRowOpensTheLanguagePageOverTheHall) {
  ShowSettings();
  EXPECT_FALSE(node("LanguagePage").active_self());
  Click(*node("LanguageRow").find("Back"));
  EXPECT_TRUE(node("LanguagePage").active_self());
  EXPECT_EQ(HallSubPage::Top(), node("LanguagePage").get_component<HallSubPage>());
  // Top() is static, so the page is closed here and not left open for the teardown.
  HallSubPage::Top()->Close();
}

TEST_F(SettingPanel, VersionTextIsTheApplicationsVersion) {
  // The device object is shared by the whole process, so its version is put back at the end.
  // EXPECT_EQ does not leave the test on failure, so the restoring line still runs.
  const std::string before = engine::Device::get().app_version();
  engine::Device::get().set_app_version("3.1.4");
  ShowSettings();
  EXPECT_EQ(node("settinglist").find("Version")->get_component<engine::Text>()->text, "3.1.4");
  engine::Device::get().set_app_version(before);
}

}  // namespace
