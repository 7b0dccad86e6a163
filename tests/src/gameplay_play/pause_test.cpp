// The pause menu on the headless play screen, driven through the UI input queue as a window's
// keys and focus changes would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/pause_menu.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/tile_touch.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Plays EN108 by hand, without the bot, and moves time on by explicit steps. SetUp steps until the
// song is loaded and finds the pause menu in the same scene. A test then taps the start control,
// and its keys, taps and focus changes are queued and followed by a Step that handles them. s and
// menu belong to the screen found in SetUp, so after a Retry a test must ask play for the new one.
// TearDown destroys the play before it resets the service hooks and closes the storage.
struct Pause : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<HeadlessPlay> play;
  Sliders* s = nullptr;
  PauseMenu* menu = nullptr;

  void SetUp() override {
    PlayServices::ResetDefaults();
    // Set after the reset, which would otherwise undo it; the empty list leaves no songs to
    // prefetch.
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
    PlayOptions o;
    o.song = "EN108";
    o.dataDir = dir.path();
    o.autoplay = false;
    play = std::make_unique<HeadlessPlay>(o);
    // Bounded at 6000 steps, 100 s at 60 steps a second, so a load that hangs ends in the
    // assertion below and not in an endless loop.
    for (int i = 0; i < 6000 && !(play->sliders() && play->sliders()->loaded); ++i) play->Step();
    s = play->sliders();
    ASSERT_TRUE(s && s->loaded);
    menu = s->node().scene()->root().get_component_in_children<PauseMenu>();
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    play.reset();
    PlayServices::ResetDefaults();
    engine::Storage::close();
  }
  void Seconds(double sec) {
    // Rounds to the nearest whole step: 1.2 s gives 72.5, cut to 72 steps.
    const int n = static_cast<int>(sec * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) play->Step();
  }
  void Key(const std::string& key) {
    play->input().events().key_down(key);
    play->input().events().key_up(key);
    play->Step();
  }
  void Start() {
    // Pointer events take window pixels, so the centre of the control's world rectangle is
    // converted first.
    const engine::Vec2 px = ToWindowPx(engine::rect_transform_of(*s->startControl).world_rect().center());
    play->input().events().pointer_down(0, px.x, px.y);
    play->input().events().pointer_up(0, px.x, px.y);
    play->Step();
    ASSERT_TRUE(s->StartPlay);
  }
  float Field() const { return s->top->anchored_position().y; }
};

TEST_F(Pause, EscHoldsTheFieldAndTheLeadInAndResumeCountsInBeforePlayGoesOn) {
  Start();
  Seconds(1.5);  // within the 2 s lead-in: the field moves, the song has not started
  ASSERT_FALSE(s->MusicPlaying());
  Key("Escape");
  ASSERT_TRUE(menu->Paused());
  EXPECT_TRUE(menu->panel->active_self());
  const float held = Field();
  Seconds(4);
  EXPECT_FLOAT_EQ(Field(), held) << "the field stands still";
  EXPECT_FALSE(s->MusicPlaying()) << "the lead-in waits too";

  Key("Down");
  EXPECT_EQ(menu->Focus(), PauseMenu::Choice::Retry);
  Key("Up");
  EXPECT_EQ(menu->Focus(), PauseMenu::Choice::Resume);
  Key("Return");
  EXPECT_TRUE(menu->CountingIn());
  EXPECT_FALSE(menu->panel->active_self());
  EXPECT_EQ(menu->countIn->text, "3");
  Seconds(1.2);
  EXPECT_EQ(menu->countIn->text, "2");
  EXPECT_FLOAT_EQ(Field(), held) << "nothing moves during the count-in";
  // 3.2 s have now passed since Return and the count-in takes 3 s, so the field has moved for
  // about 0.2 s and some 0.3 s of the lead-in remains. The 0.7 s further down outlasts that.
  Seconds(2);
  EXPECT_FALSE(menu->Paused());
  EXPECT_LT(Field(), held) << "the field goes on";
  EXPECT_FALSE(s->MusicPlaying()) << "half a second of lead-in was left";
  Seconds(0.7);
  EXPECT_TRUE(s->MusicPlaying());
}

TEST_F(Pause, LosingTheFocusPausesTheSongWhereItWasAndEscResumes) {
  Start();
  Seconds(4);
  ASSERT_TRUE(s->MusicPlaying());
  play->input().events().app(engine::InputEvent::AppState::FocusLost);
  play->Step();
  ASSERT_TRUE(menu->Paused());
  const float clock = s->SongClock();
  Seconds(2);
  EXPECT_FALSE(s->MusicPlaying());
  EXPECT_FLOAT_EQ(s->SongClock(), clock);
  Key("Escape");  // Esc in the menu is Resume
  EXPECT_TRUE(menu->CountingIn());
  play->input().events().app(engine::InputEvent::AppState::Background);
  play->Step();
  EXPECT_FALSE(menu->CountingIn()) << "leaving again stops the count-in";
  EXPECT_TRUE(menu->panel->active_self());
  menu->Choose(PauseMenu::Choice::Resume);
  // 3 s of count-in and then 0.1 s of song, hence the clock + 0.1 below; the tolerance of 0.05 s
  // is three steps.
  Seconds(3.1);
  EXPECT_TRUE(s->MusicPlaying());
  EXPECT_NEAR(s->SongClock(), clock + 0.1f, 0.05f) << "the song goes on from where it stood";
}

TEST_F(Pause, RetryPlaysTheSongAgainAndNothingPausesBeforeTheStart) {
  Key("Escape");  // the ready card: Esc is the way back, not a pause
  EXPECT_FALSE(menu->Paused());
  play->input().events().app(engine::InputEvent::AppState::FocusLost);
  play->Step();
  EXPECT_FALSE(menu->Paused());
  Start();
  Seconds(3);
  Key("Escape");
  ASSERT_TRUE(menu->Paused());
  Key("Down");
  // Kept for its address alone: it is compared with the new screen's pointer and not dereferenced.
  const Sliders* before = s;
  Key("Space");
  ASSERT_NE(play->sliders(), nullptr);
  EXPECT_NE(play->sliders(), before) << "a new play screen";
  EXPECT_FALSE(play->sliders()->StartPlay) << "the same song, waiting at its start";
  for (int i = 0; i < 6000 && !play->sliders()->loaded; ++i) play->Step();
  EXPECT_EQ(play->sliders()->musicId, "EN108");
}

}  // namespace
