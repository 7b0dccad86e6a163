// The play screen's skin carousel on the headless screen with the pack's skins: previews, the
// choice, and the tiles that come after it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/play_skin.hpp"
#include "src/gameplay/sliders.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Opens the skin carousel before the song starts, previews a skin, then confirms or closes, and
// compares the sprites on the field with those the skin defines. The selectSkin hook stands in for
// the real store: it logs the choice in stored and updates the global CurrentSkin, so an empty
// stored means that nothing was chosen. CurrentSkin outlives a test, so it is put back to the
// default on both sides. A test builds the play first, because the expected sprites are read from
// the pack's skins, and then steps until loaded before it touches the screen.
struct PlaySkinTest : ::testing::Test {
  test::TempDir dir;
  std::vector<SkinNameEnum> stored;
  PlaySkinTest() {
    PlayServices::ResetDefaults();
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
    // The hook captures this fixture, so the destructor has to reset the services before the
    // fixture goes away.
    PlayServices::hooks.selectSkin = [this](SkinNameEnum s) {
      stored.push_back(s);
      CurrentSkin::SkinName = s;
    };
    CurrentSkin::SkinName = SkinNameEnum::默认皮肤;
  }
  ~PlaySkinTest() override {
    PlayServices::ResetDefaults();
    CurrentSkin::SkinName = SkinNameEnum::默认皮肤;
  }
  PlayOptions Options() {
    PlayOptions o;
    o.song = "EN108";
    o.dataDir = dir.path();
    o.autoplay = false;
    return o;
  }
  // Returns at the first step with a loaded song, or when Step reports that the play is over; it
  // has no step limit of its own.
  static void StepUntilLoaded(HeadlessPlay& play) {
    while (play.Step())
      if (play.sliders() && play.sliders()->loaded) return;
  }
  // Calls the button directly, past the input queue, so the handler has run by the time this
  // returns and the checks can follow without a step.
  static void Click(engine::Node* n) {
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->get_component<engine::Button>(), nullptr);
    n->get_component<engine::Button>()->click();
  }
  // The sprites a skin gives short tiles at variant 1.
  static std::set<std::string> LightSprites(SkinNameEnum skin) {
    SkinInfo rec;
    rec.GetSkin(skin, 1);
    std::set<std::string> out;
    for (const auto& s : rec.lightPrefab) out.insert(s.texture);
    return out;
  }
  // Sprites of the short tiles in play on the field.
  static std::set<std::string> FieldLightSprites(Sliders& s) {
    std::set<std::string> out;
    engine::Node& field = s.top->node();
    for (std::size_t i = 0; i < field.child_count(); ++i) {
      engine::Node& t = *field.child(i);
      // Inactive children are parked in the pool and may wear an older skin, and a tapped tile
      // carries another tag, so both are passed over.
      if (t.active_self() && t.tag() == kTagUnSelected)
        if (auto* img = t.get_component<engine::Image>()) out.insert(img->sprite.texture);
    }
    return out;
  }
};

TEST_F(PlaySkinTest, ChoosingASkinStoresItStartsTheSongAndNewTilesWearIt) {
  HeadlessPlay play(Options());  // the pack's skins from here on
  const std::set<std::string> chosen = LightSprites(SkinNameEnum::电玩城);
  const std::set<std::string> before = LightSprites(SkinNameEnum::默认皮肤);
  ASSERT_FALSE(chosen.empty());
  // The two sets must not overlap, or a tile still wearing the old skin could pass the last check
  // of this test.
  for (const auto& t : chosen) ASSERT_EQ(before.count(t), 0u) << "the two skins share a sprite: " << t;
  StepUntilLoaded(play);
  Sliders& s = *play.sliders();
  Click(s.skinBtn);
  play.Step();  // the carousel starts
  PlaySkin& carousel = *s.skinCarousel;
  ASSERT_TRUE(carousel.panel->active_self());
  EXPECT_FALSE(s.musicInfo->active_self());
  EXPECT_EQ(carousel.newEleIdx, 0) << "opens on the player's skin";

  // objs is indexed by the enum's value, so the carousel's entries have to stay in enum order.
  Click(carousel.objs.at(static_cast<std::size_t>(SkinNameEnum::电玩城)));
  EXPECT_TRUE(stored.empty()) << "a preview is not a choice";
  EXPECT_EQ(s.skin.SkinName, SkinNameEnum::电玩城) << "the field previews the centred skin";
  EXPECT_FALSE(s.StartPlay);

  Click(carousel.panel->find("Use"));
  EXPECT_EQ(stored, std::vector<SkinNameEnum>{SkinNameEnum::电玩城});
  EXPECT_TRUE(s.StartPlay) << "choosing on the play screen starts the song";
  EXPECT_FALSE(carousel.panel->active_self());
  // Half a second of play at 60 steps a second, enough for tiles to be on the field.
  for (int i = 0; i < 30; ++i) play.Step();
  const std::set<std::string> worn = FieldLightSprites(s);
  ASSERT_FALSE(worn.empty()) << "tiles were spawned";
  for (const auto& t : worn) EXPECT_EQ(chosen.count(t), 1u) << "tile sprite " << t << " is not the chosen skin's";
}

TEST_F(PlaySkinTest, ClosingAfterAPreviewPutsThePlayersSkinBack) {
  HeadlessPlay play(Options());
  const std::set<std::string> own = LightSprites(SkinNameEnum::默认皮肤);
  ASSERT_FALSE(own.empty());
  StepUntilLoaded(play);
  Sliders& s = *play.sliders();
  Click(s.skinBtn);
  play.Step();
  PlaySkin& carousel = *s.skinCarousel;
  Click(carousel.objs.at(static_cast<std::size_t>(SkinNameEnum::青蛙王子)));
  ASSERT_EQ(s.skin.SkinName, SkinNameEnum::青蛙王子);
  EXPECT_FALSE(s.startParentImage->enabled()) << "the start marker shows only on the player's skin";

  Click(carousel.panel->find("Close"));
  EXPECT_TRUE(stored.empty());
  EXPECT_FALSE(carousel.panel->active_self());
  EXPECT_TRUE(s.musicInfo->active_self());
  EXPECT_TRUE(s.startParentImage->enabled());
  EXPECT_EQ(s.skin.SkinName, SkinNameEnum::默认皮肤);
  EXPECT_FALSE(s.StartPlay) << "closing does not start the song";

  // Starts the song directly, so that tiles spawned after the close can be checked for leftovers
  // of the preview.
  s.OnPlaying(-1.0f);
  for (int i = 0; i < 30; ++i) play.Step();
  const std::set<std::string> worn = FieldLightSprites(s);
  ASSERT_FALSE(worn.empty());
  for (const auto& t : worn) EXPECT_EQ(own.count(t), 1u) << "tile sprite " << t << " is not the player's skin's";
}

TEST(PlaySkinNearest, LowerIndexWinsTiesAndOffsetsPastTheEndTakeTheLast) {
  struct Case {
    float x;
    std::int32_t want;
  } cases[] = {{-10.0f, 0}, {-90.0f, 0}, {-91.0f, 1}, {-180.0f, 1}, {-270.0f, 1}, {-300.0f, 2}, {-2000.0f, 3}};
  // With a spacing of 180, x = -90 lies halfway between 0 and 1 and gives 0, while -91 gives 1. At
  // -270 the tie between 1 and 2 gives 1, and -2000 would be entry 11, held to the last index, 3.
  for (const Case& c : cases) EXPECT_EQ(PlaySkin::NearestIndex(c.x, 180.0f, 4), c.want) << "x = " << c.x;
}

}  // namespace
