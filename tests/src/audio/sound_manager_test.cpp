/*
 * Runs the sound manager on an engine with a manual clock and judges what is heard from two
 * places: the mixer's count of active voices and the samples in the null device's last output.
 * SoundFixture writes a small packages folder, then Make sets the manager's switch and effect
 * source, calls Init and steps the engine until no effect is pending. The manager is a singleton,
 * so it is reset before each test builds its own engine. Sound reaches the output only when the
 * engine steps, so tests play, step and then measure. Two tests leave this path: one runs over the
 * content pack, the other takes effects from the asset module's index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/toggle.hpp"
#include "src/audio/sound_button_tool.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/core/config_center.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;
using engine::ClipPtr;

namespace {

// Reads the whole file as raw bytes; binary mode keeps line-end translation from changing the MP3
// data. A file that can't be opened gives an empty string, not an error at this point.
std::string fixture_bytes() {
  std::ifstream in(std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/audio/onset.mp3",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mono clip whose samples all hold the same value, so the output peak is simply value times
// volume, wherever playback stands. For example, 0.2 s at 0.3 played with volume 0.5 peaks at
// 0.15.
ClipPtr constant_clip(std::string name, double seconds, float value) {
  return engine::make_clip(std::move(name), 44100, 1,
                           std::vector<float>(static_cast<std::size_t>(seconds * 44100), value));
}

// A packages folder: Sound/ labelled by "*", one file labelled on its own elsewhere, one not
// labelled, one that is not audio, and a second clip whose name gives an existing key.
struct SoundFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the engine uses the clock, the audio
  // engine uses the engine, the preference file lies in dir, and the secure store refers to
  // *prefs. Moving one above what it uses would break that.
  test::TempDir dir;
  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  engine::AudioEngine audio{eng, {}};
  bool soundOn = true;  // the switch as stored when the manager starts
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  engine::SecurePrefStore secure{*prefs, engine::PrefSecret{}};

  // The files are in place before a test body runs, so a test may still change them, or soundOn,
  // before it calls Make.
  SoundFixture() {
    SoundManager::ResetSingleton();  // a fresh engine per test
    const std::string mp3 = fixture_bytes();
    dir.write("packages/Sound/labels.json", R"({"*": ["Sound"]})");
    dir.write("packages/Sound/金币获得.mp3", mp3);
    dir.write("packages/Sound/返回.mp3", mp3);
    dir.write("packages/Sound/金币获得.v2.mp3", mp3);  // key 金币获得 again: ignored
    dir.write("packages/Sound/broken.mp3", "not an mp3");
    dir.write("packages/Sound/sub/功能切换.mp3", mp3);  // "*" does not reach subfolders
    dir.write("packages/Other/labels.json", R"({"开始按钮": ["Sound", "UI"], "x": ["UI"]})");
    dir.write("packages/Other/开始按钮.mp3", mp3);
    dir.write("packages/Other/x.mp3", mp3);
  }

  // Starts the manager and returns once its effects are settled, so a test can look into
  // audioSources straight away. The switch and the source are set before Init because Init is what
  // uses them.
  SoundManager& Make() {
    SoundManager& sm = *SoundManager::Instance();
    // Captures this, so the value read is the one soundOn has when the manager asks. A test that
    // wants the switch off must set soundOn before Make.
    sm.soundSwitch = [this] { return soundOn; };
    sm.effectSource = std::make_unique<PackLabelScanner>(dir / "packages");
    sm.Init();
    // Effects load while the engine steps. Without this wait the map could still lack channels
    // when the test reads it.
    test::pump_until(eng, [&] { return sm.PendingEffects() == 0; });
    return sm;
  }
  // The settings screen's way: the switch's setter, which the manager hears.
  void Switch(bool on) { ConfigCenter(*prefs, secure).SetIsEffect(on); }
  // Largest absolute sample in the last output block. Call it after a step, since it only reads
  // what has already been rendered. The const_cast is there because the device is reached through
  // a non-const audio engine.
  float Peak() const {
    // Starting from zero makes an empty buffer count as silence.
    float p = 0.0f;
    for (float v : const_cast<engine::AudioEngine&>(audio).null_device()->last_output())
      p = std::max(p, std::abs(v));
    return p;
  }
};

}  // namespace

// Walks the values 0 to 11 in both directions, from member to text and back. A member added to the
// enum needs the bound and the counts below raised too.
TEST(EnumSoundName, EveryMemberRoundTripsThroughItsText) {
  std::set<std::string_view> texts;
  for (int i = 0; i < 12; ++i) {
    auto m = static_cast<EnumSoundName>(i);
    std::string_view t = SoundNameText(m);
    ASSERT_FALSE(t.empty()) << i;
    EXPECT_EQ(SoundNameFromText(t), m) << t;
    // The set drops repeats, so a final size of 12 proves that no two members share a text.
    texts.insert(t);
  }
  EXPECT_EQ(texts.size(), 12u);
  EXPECT_EQ(SoundNameText(EnumSoundName::金币获得), "金币获得");
  EXPECT_EQ(static_cast<int>(EnumSoundName::绿点点亮叮), 11);
  // Only a full text matches: this one is just the beginning of 金币获得 and gives no member.
  EXPECT_EQ(SoundNameFromText("金币"), std::nullopt);
  // 12 is one past the last member; it gives an empty text instead of reading beyond the table.
  EXPECT_EQ(SoundNameText(static_cast<EnumSoundName>(12)), "");
}

// The scanner goes by labels and not by content, so the broken file is listed, while the one in
// sub/ is not. Addresses leave out the .mp3 ending but keep the .v2 part, and they come in a fixed
// order.
TEST_F(SoundFixture, PackScannerFollowsLabelsFiles) {
  PackLabelScanner scan(dir / "packages");
  std::vector<std::string> got;
  for (auto& f : scan.FilesWithLabel("Sound")) got.push_back(f.address);
  EXPECT_EQ(got, (std::vector<std::string>{"Other/开始按钮", "Sound/broken", "Sound/返回",
                                           "Sound/金币获得", "Sound/金币获得.v2"}));
  // Both come from packages/Other: 开始按钮, which has two labels, and x.
  EXPECT_EQ(scan.FilesWithLabel("UI").size(), 2u);
  test::LogCapture log;
  // The same scanner object sees the new text, so labels are read at each call and not kept from
  // construction. Both UI files were labelled here, so the count falls to zero.
  dir.write("packages/Other/labels.json", "{not json");
  EXPECT_EQ(scan.FilesWithLabel("UI").size(), 0u);
  EXPECT_TRUE(log.contains("is not a JSON object")) << log.text();
}

// Five files carry the label but only three channels appear: the broken one fails to load, and
// 金币获得.v2 shortens to a key that is already taken.
TEST_F(SoundFixture, InitBuildsChannelsAndRegistersEffectsFirstKeyWins) {
  test::LogCapture log;
  SoundManager& sm = Make();
  EXPECT_EQ(SoundManager::Instance(), &sm) << "one instance";
  EXPECT_EQ(sm.node().name(), "SoundManager");
  EXPECT_EQ(sm.node().scene(), &eng.persistent()) << "survives scene changes";
  ASSERT_TRUE(sm.audioSource);
  EXPECT_TRUE(sm.node().get_component<engine::AudioListener>());
  ASSERT_TRUE(sm.effSoucesPar);
  EXPECT_EQ(sm.effSoucesPar->name(), "effSouce");
  EXPECT_EQ(sm.effSoucesPar->parent(), &sm.node());
  std::vector<std::string> keys;
  for (auto& [k, v] : sm.audioSources) keys.push_back(k);
  // Both lists are sorted so that the map's own iteration order plays no part in the comparison.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> want{"开始按钮", "返回", "金币获得"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  EXPECT_EQ(sm.audioSources.at("金币获得")->clip()->name(), "金币获得") << "the first one stays";
  EXPECT_EQ(sm.effSoucesPar->component_count(), 3u) << "no channel for the ignored duplicate";
  for (auto& [k, channel] : sm.audioSources) EXPECT_FALSE(channel->is_playing()) << k;
  EXPECT_TRUE(log.contains("effect \"Sound/broken\" not loaded")) << log.text();
  // A missing effect is silent and harmless.
  sm.PlayOneShot(EnumSoundName::胜利结算, 2.0f, 0.0f);
  EXPECT_EQ(audio.mixer().active_voices(), 0);
}

// With the switch off at the start, a one-shot must not even take a voice; a voice playing at
// volume zero would fail the count below.
TEST_F(SoundFixture, SwitchOffAtStartMutesMusicAndEffectsUntilTurnedOn) {
  soundOn = false;
  SoundManager& sm = Make();
  EXPECT_EQ(sm.audioSource->volume(), 0.0f);
  // Swapped for a constant clip so that the peak says for certain whether the effect sounds.
  sm.audioSources.at("金币获得")->set_clip(constant_clip("金币获得", 0.2, 0.3f));
  sm.PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
  eng.step();
  EXPECT_EQ(audio.mixer().active_voices(), 0);
  EXPECT_EQ(Peak(), 0.0f);
  // The settings screen flips the switch and sets the music volume itself.
  Switch(true);
  // The default passed here is false, so true can only come from a value that the setter wrote.
  EXPECT_TRUE(prefs->get_bool("isEffect", false));
  sm.audioSource->set_volume(1.0f);
  // soundOn is still false at this point, so the effect is heard because the manager took in the
  // setter's change and not because it asked soundSwitch again.
  sm.PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
  eng.step();
  EXPECT_EQ(audio.mixer().active_voices(), 1);
  EXPECT_GT(Peak(), 0.0f);
}

TEST_F(SoundFixture, SwitchOnAtStartGivesFullMusicVolume) {
  SoundManager& sm = Make();
  EXPECT_EQ(sm.audioSource->volume(), 1.0f);
}

// Two plays of one effect in the same frame must add up, and the second must not cut off or
// replace the first.
TEST_F(SoundFixture, TwoOneShotsInOneFrameAreBothHeard) {
  SoundManager& sm = Make();
  const ClipPtr dc = constant_clip("金币获得", 0.2, 0.3f);
  sm.audioSources.at("金币获得")->set_clip(dc);
  eng.step();
  sm.PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
  eng.step();
  const float one = Peak();
  // Clip value 0.3 times volume 0.5 gives 0.15.
  EXPECT_NEAR(one, 0.15f, 1e-6);
  // 20 frames at 1/60 s are about 0.33 s, longer than the 0.2 s clip, so the first voice has ended
  // and can't add to the next peak.
  eng.run_frames(20);
  sm.PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
  sm.PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
  eng.step();
  // Two voices of 0.15 sum to 0.3. A restart in place of a second voice would leave it at 0.15.
  EXPECT_NEAR(Peak(), 2 * one, 1e-6);
}

TEST_F(SoundFixture, PlayOneShotClearsTheEffectChannelsMute) {
  SoundManager& sm = Make();
  engine::AudioSource* fx = sm.audioSources.at("返回");
  fx->set_clip(constant_clip("返回", 0.2, 0.3f));  // the fixture opens with silence
  fx->set_mute(true);
  sm.PlayOneShot(EnumSoundName::返回, 1.0f, 0.0f);
  EXPECT_FALSE(fx->mute());
  eng.step();
  EXPECT_GT(Peak(), 0.0f);
}

// The two ways to start music treat the mute flag differently: AudioPlay clears it,
// AudioClipBenginTime leaves it as it was. The table runs both ways from both starting states.
TEST_F(SoundFixture, MuteFlagAudioPlayClearsItBenginTimeKeepsIt) {
  SoundManager& sm = Make();
  // 20 s is far longer than the four steps of the loop, so silence can only come from the mute
  // flag and not from the clip's end.
  const ClipPtr song = constant_clip("song", 20.0, 0.25f);
  struct Case {
    bool begin_time;
    bool muted_before;
    bool muted_after;
  } cases[] = {{false, true, false}, {false, false, false}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    sm.audioSource->set_mute(c.muted_before);
    if (c.begin_time)
      sm.AudioClipBenginTime(song, 0.0f, false);
    else
      sm.AudioPlay(song, true);
    EXPECT_EQ(sm.audioSource->mute(), c.muted_after) << c.begin_time << c.muted_before;
    eng.step();
    // The flag must match what is heard: there is output exactly when the channel isn't muted.
    EXPECT_EQ(Peak() > 0.0f, !c.muted_after);
  }
}

TEST_F(SoundFixture, AudioPlayStartsAtZeroWithItsLoopFlag) {
  SoundManager& sm = Make();
  const ClipPtr song = constant_clip("preview", 1.0, 0.25f);
  // Starts at 0.6 s first, so that the zero read after AudioPlay proves a move back to the
  // beginning.
  sm.AudioClipBenginTime(song, 0.6f, false);
  sm.AudioPlay(song, true);
  EXPECT_EQ(sm.GetSouceTime(), 0.0f) << "same clip, back to the top";
  EXPECT_TRUE(sm.audioSource->loop());
  // 90 frames are 1.5 s, past the end of the 1 s clip, so only looping can keep it playing.
  eng.run_frames(90);
  EXPECT_TRUE(sm.CheckNowPlay()) << "a looping preview keeps playing";
}

TEST_F(SoundFixture, BeginTimeStartsAtTheGivenPositionAndPauseFreezesTheClock) {
  SoundManager& sm = Make();
  // With no clip set yet, the time queries give zero and the play check gives false, so they may
  // be called before any music starts.
  EXPECT_EQ(sm.GetSouceTime(), 0.0f);
  EXPECT_EQ(sm.GetClipTotalTime(), 0.0f);
  EXPECT_FALSE(sm.CheckNowPlay());
  const ClipPtr song = constant_clip("song", 30.0, 0.1f);
  eng.step();
  sm.AudioClipBenginTime(song, 12.5f, false);
  EXPECT_FLOAT_EQ(sm.GetSouceTime(), 12.5f);
  EXPECT_TRUE(sm.CheckNowPlay());
  EXPECT_FLOAT_EQ(sm.GetClipTotalTime(), 30.0f);
  eng.run_frames(30);
  // 30 frames at 1/60 s add 0.5 s to the start at 12.5.
  EXPECT_NEAR(sm.GetSouceTime(), 13.0f, 1e-4);
  sm.AudioPause();
  // Kept so that the later reads can be compared exactly: neither the 45 paused frames nor the
  // unpause itself may move the position.
  const float frozen = sm.GetSouceTime();
  EXPECT_FALSE(sm.CheckNowPlay());
  eng.run_frames(45);
  EXPECT_EQ(sm.GetSouceTime(), frozen);
  EXPECT_EQ(sm.audioSource->clip(), song) << "pause keeps the clip";
  sm.AudioUnPause();
  EXPECT_TRUE(sm.CheckNowPlay());
  EXPECT_EQ(sm.GetSouceTime(), frozen);
  eng.run_frames(6);
  // Six frames are 0.1 s, counted on from the frozen position.
  EXPECT_NEAR(sm.GetSouceTime(), frozen + 0.1f, 1e-4);
  sm.AudioStop();
  EXPECT_FALSE(sm.CheckNowPlay());
  // Unpause only resumes a paused channel. After a stop, the music has to be started again with
  // one of the play calls.
  sm.AudioUnPause();
  EXPECT_FALSE(sm.CheckNowPlay()) << "unpause does not restart a stopped channel";
}

TEST_F(SoundFixture, CheckNowPlayRecoversALostMusicChannel) {
  SoundManager& sm = Make();
  engine::AudioSource* music = sm.audioSource;
  sm.AudioPlay(constant_clip("s", 5.0, 0.1f), false);
  // Drops the manager's pointer while the component itself stays on the node and goes on playing.
  // CheckNowPlay has to find it again and store it, and the next check proves that it is the same
  // object and not a new one.
  sm.audioSource = nullptr;
  EXPECT_TRUE(sm.CheckNowPlay());
  EXPECT_EQ(sm.audioSource, music);
}

// The manager's node sits in the persistent scene, so loading another scene must neither stop the
// music nor create a second manager.
TEST_F(SoundFixture, MusicSurvivesASceneChange) {
  SoundManager& sm = Make();
  eng.register_scene("Next", [](engine::Scene&) {});
  sm.AudioPlay(constant_clip("s", 5.0, 0.1f), false);
  eng.run_frames(3);
  eng.load_scene("Next");
  eng.run_frames(3);
  EXPECT_EQ(SoundManager::Instance(), &sm);
  EXPECT_TRUE(sm.CheckNowPlay());
  // Three frames before the load and three after make 6/60 = 0.1 s. A restart at the change would
  // leave only about half of that.
  EXPECT_NEAR(sm.GetSouceTime(), 6.0f / 60.0f, 1e-4);
}

TEST_F(SoundFixture, ButtonAndToggleToolsPlayTheirClickSound) {
  SoundManager& sm = Make();
  sm.audioSources.at("返回")->set_clip(constant_clip("返回", 0.5, 0.2f));
  engine::Node& b = eng.scene().create("btn");
  auto& button = b.add_component<engine::Button>();
  auto& bt = b.add_component<SoundButtonTool>();
  // Sound and volume are set before the first step, as that step is when the tools start.
  bt.clickSound = EnumSoundName::返回;
  bt.SoundValue = 1.0f;
  engine::Node& t = eng.scene().create("tgl");
  auto& toggle = t.add_component<engine::Toggle>();
  auto& tt = t.add_component<SoundToggleTool>();
  tt.clickSound = EnumSoundName::返回;
  // Fresh tools show the defaults that apply when nothing is set: this sound, at half volume.
  EXPECT_EQ(SoundButtonTool{}.clickSound, EnumSoundName::功能切换);
  EXPECT_EQ(SoundButtonTool{}.SoundValue, 0.5f);
  eng.step();  // the tools hook their controls when they start

  button.click();
  // The voice is there right after the click, before any step; the step is only needed to measure
  // its level.
  EXPECT_EQ(audio.mixer().active_voices(), 1);
  eng.step();
  EXPECT_NEAR(Peak(), 0.2f, 1e-6) << "button's volume scale 1";

  // 40 frames are about 0.67 s, so the 0.5 s clip has ended and the next count starts from zero.
  eng.run_frames(40);
  ASSERT_EQ(audio.mixer().active_voices(), 0);
  toggle.set_is_on(true);
  EXPECT_EQ(audio.mixer().active_voices(), 1) << "turning on is heard";
  eng.run_frames(40);
  // The voice from turning on has ended by now, so a voice counted here would have to come from
  // turning off.
  toggle.set_is_on(false);
  EXPECT_EQ(audio.mixer().active_voices(), 0) << "turning off is silent";

  Switch(false);
  button.click();
  EXPECT_EQ(audio.mixer().active_voices(), 0) << "switch off: silent";
  Switch(true);
  // The switch is on again and the button stays on its node, so silence after the click can only
  // come from the tool having let go of the button.
  b.destroy_component(bt);
  eng.step();
  button.click();
  EXPECT_EQ(audio.mixer().active_voices(), 0) << "a removed tool no longer plays";
}

// The content pack ships one effect clip per member, labelled "Sound".
TEST(SoundManagerPack, RegistersEveryEffectOfTheContentPack) {
  const auto packages = std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack/packages";
  // The test is skipped, not failed, where the pack's Sound folder has no labels file.
  if (!std::filesystem::exists(packages / "Sound/labels.json")) GTEST_SKIP() << "no content pack";
  SoundManager::ResetSingleton();
  engine::ManualClock clock;
  engine::Engine eng(clock);
  engine::AudioEngine audio(eng, {});
  SoundManager& sm = *SoundManager::Instance();
  sm.soundSwitch = [] { return true; };
  sm.effectSource = std::make_unique<PackLabelScanner>(packages);
  sm.Init();
  test::pump_until(eng, [&] { return sm.PendingEffects() == 0; });
  // Walks the enum's own text table, so a member without a clip in the pack fails here under its
  // name.
  for (const auto& [member, text] : kEnumSoundNameTexts) {
    auto it = sm.audioSources.find(text);
    ASSERT_NE(it, sm.audioSources.end()) << text;
    EXPECT_GT(it->second->clip()->length_sec(), 0.0) << text;
  }
  // The asset module's label index names the same files as the scanner.
  engine::Assets assets(packages.parent_path());
  std::vector<std::string> a, b;
  for (auto& f : AssetsLabelIndex().FilesWithLabel("Sound")) a.push_back(f.address);
  for (auto& f : PackLabelScanner(packages).FilesWithLabel("Sound")) b.push_back(f.address);
  // Compares the order as well as the addresses, so the two sources can stand in for each other
  // even where the first key wins.
  EXPECT_EQ(a, b);
  // Equal counts also rule out labelled files beyond the enum's members.
  EXPECT_EQ(a.size(), kEnumSoundNameTexts.size());
}

// No effectSource is given here, so Init falls back on the asset module's index. The Assets object
// must therefore exist before Init is called.
TEST_F(SoundFixture, WithAnAssetsServiceEffectsComeFromItsLabelIndex) {
  // The temporary folder itself is the pack root, since the fixture wrote its files below
  // packages/ in it.
  engine::Assets assets(dir.path());
  SoundManager& sm = *SoundManager::Instance();
  sm.soundSwitch = [] { return true; };
  sm.Init();
  test::pump_until(eng, [&] { return sm.PendingEffects() == 0; });
  // The same three keys as with the scanner, so the unreadable file and the repeated key are
  // treated alike on both ways.
  EXPECT_EQ(sm.audioSources.size(), 3u);
  EXPECT_TRUE(sm.audioSources.count("开始按钮"));
}
