/*
 * Plays clips through an AudioSource frame by frame, on a manual clock and a null output device,
 * and compares the source's time with engine time and with the samples the device last received.
 * Ramp clips carry their position in the sample value, so the output shows which moment was heard;
 * constant clips make the level measurable instead. The first engine step has no length, so tests
 * that count frames run one extra. The last two tests leave the fixture out, to cover a source
 * with no audio engine and one that outlives it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/node.hpp"

using namespace engine;

namespace {

// Differs from the 48000 Hz output rate, so clips made at this rate are also resampled.
constexpr int kClipRate = 44100;

// Sample i holds i / frames, so any output sample tells which clip frame was played.
ClipPtr ramp_clip(double seconds) {
  const auto n = static_cast<std::size_t>(seconds * kClipRate);
  std::vector<float> s(n);
  // Values run from 0 to just under 1. Near 1 a float resolves about 6e-8, which in a 180 s clip
  // is about 0.01 ms, well inside the 1 ms tolerances used below.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(static_cast<double>(i) / n);
  return make_clip("ramp", kClipRate, 1, std::move(s));
}

// The level is the same at each position, so peak() reflects volume and mixing, not where playback
// stands.
ClipPtr constant_clip(double seconds, float value) {
  return make_clip("dc", kClipRate, 1,
                   std::vector<float>(static_cast<std::size_t>(seconds * kClipRate), value));
}

// Members build on one another in declaration order: the engine needs the clock, and the audio
// engine exists before the source is added. On teardown audio goes before eng, while the source
// still hangs on a node of eng.
struct AudioFixture : ::testing::Test {
  ManualClock clock{1.0 / 60.0};
  Engine eng{clock};
  AudioEngine audio{eng, {}};
  Node& node = eng.persistent().create("music");
  AudioSource& src = node.add_component<AudioSource>();

  NullDevice& device() { return *audio.null_device(); }
  // Clip time of the last frame the device was given, read back from a ramp clip.
  double played_sec(const AudioClip& ramp) const {
    const auto& out = audio_null()->last_output();
    if (out.empty()) return -1.0;
    // Output is interleaved stereo, so size() - 2 is the left sample of the last frame. A ramp
    // value times the frame count gives the clip frame, and dividing by the rate gives seconds:
    // 0.5 in a 30 s clip is frame 661500, or 15 s. This holds at full volume with no other sound
    // mixed in.
    return static_cast<double>(out[out.size() - 2]) * ramp.frames() / ramp.sample_rate_hz();
  }
  // null_device() is not const, so the cast lets the const helpers read the output.
  const NullDevice* audio_null() const { return const_cast<AudioEngine&>(audio).null_device(); }
  float peak() const {
    float p = 0.0f;
    for (float v : audio_null()->last_output()) p = std::max(p, std::abs(v));
    return p;
  }
};

}  // namespace

TEST_F(AudioFixture, SongClockFollowsDeliveredSamplesOverAWholeSong) {
  const ClipPtr song = ramp_clip(180.0);
  src.set_clip(song);
  eng.step();  // the first frame has no length
  src.play();
  const double start = eng.time().time_sec;
  const double one_frame_sec = 1.0 / 48000.0;
  double worst_vs_frames = 0.0, worst_vs_samples = 0.0, last = -1.0;
  int frames = 0;
  while (src.is_playing()) {
    eng.step();
    ++frames;
    const double t = src.time();
    // The step that plays out the clip resets time() to 0. Leaving before the comparisons keeps
    // that reset from counting as clock error or as a step backwards.
    if (!src.is_playing()) break;
    worst_vs_frames = std::max(worst_vs_frames, std::abs(t - (eng.time().time_sec - start)));
    // The clock reads the position after the last delivered frame.
    worst_vs_samples = std::max(worst_vs_samples, std::abs(t - (played_sec(*song) + one_frame_sec)));
    ASSERT_GE(t, last) << "frame " << frames;
    last = t;
  }
  // 180 s at 60 frames per second is 10800 steps, with a small margin at the ends.
  EXPECT_NEAR(frames, 180 * 60, 2);
  EXPECT_LT(worst_vs_frames, 0.001);
  EXPECT_LT(worst_vs_samples, 0.001);
  EXPECT_EQ(src.time(), 0.0f) << "a clip that played out is stopped at 0";
}

TEST_F(AudioFixture, SeekIsExactAtOnceAndAudioFollows) {
  const ClipPtr song = ramp_clip(30.0);
  src.set_clip(song);
  src.play();
  eng.run_frames(10);
  src.set_time(12.5f);
  EXPECT_FLOAT_EQ(src.time(), 12.5f) << "no frame needed";
  EXPECT_TRUE(src.is_playing());
  // This step delivers the first audio after the seek, so clock and output both stand one frame
  // past 12.5 s, at about 12.517.
  eng.step();
  EXPECT_NEAR(src.time(), 12.5 + 1.0 / 60.0, 1e-5);
  EXPECT_NEAR(played_sec(*song), 12.5 + 1.0 / 60.0, 1e-3);
  // Seeking while paused moves the frozen position.
  src.pause();
  src.set_time(3.0f);
  eng.run_frames(5);
  EXPECT_FLOAT_EQ(src.time(), 3.0f);
}

TEST_F(AudioFixture, PauseFreezesTheClockAndSilencesUnpauseResumesThere) {
  const ClipPtr song = ramp_clip(30.0);
  src.set_clip(song);
  src.play();
  // One empty frame and 30 full ones, so playback freezes at about 0.5 s.
  eng.run_frames(31);
  src.pause();
  const float frozen = src.time();
  EXPECT_FALSE(src.is_playing());
  EXPECT_TRUE(src.is_paused());
  for (int i = 0; i < 20; ++i) {
    eng.step();
    // Compared exactly: a paused clock must hold its value, not stay merely close to it.
    ASSERT_EQ(src.time(), frozen);
    ASSERT_EQ(peak(), 0.0f) << "paused output is silent";
  }
  src.unpause();
  EXPECT_EQ(src.time(), frozen);
  eng.step();
  EXPECT_NEAR(src.time(), frozen + 1.0 / 60.0, 1e-5);
  EXPECT_NEAR(played_sec(*song), frozen + 1.0 / 60.0, 1e-3) << "audio resumes where it froze";
}

TEST_F(AudioFixture, PitchResamplesAndTheClockRunsAtThatRate) {
  const ClipPtr song = ramp_clip(30.0);
  src.set_clip(song);
  src.play();
  // The empty frame and 60 full ones bring playback to 1 s before the pitch changes.
  eng.run_frames(61);
  const float before = src.time();
  src.set_pitch(2.0f);
  eng.run_frames(60);
  // Sixty frames are 1 s of stream time, and pitch 2 covers 2 s of the clip in it.
  EXPECT_NEAR(src.time() - before, 2.0, 1e-4);
  EXPECT_NEAR(played_sec(*song), src.time(), 1e-3);
}

TEST_F(AudioFixture, StopLoopAndEnd) {
  src.set_clip(ramp_clip(0.5));
  src.set_loop(true);
  src.play();
  eng.run_frames(46);  // 0.75 s of stream time after the first, empty frame
  EXPECT_TRUE(src.is_playing());
  EXPECT_NEAR(src.time(), 0.25, 1e-3) << "wrapped once";
  src.set_loop(false);
  // At 0.25 s into a 0.5 s clip, 15 frames are left; 30 are enough to pass the end.
  eng.run_frames(30);
  EXPECT_FALSE(src.is_playing()) << "ran off the end without loop";
  EXPECT_EQ(src.time(), 0.0f);
  // Playing again after a natural end needs no new set_clip().
  src.play();
  eng.run_frames(6);
  EXPECT_TRUE(src.is_playing());
  src.stop();
  EXPECT_FALSE(src.is_playing());
  EXPECT_EQ(src.time(), 0.0f);
}

TEST_F(AudioFixture, MuteAndVolumeScaleOutputNotTheClock) {
  src.set_clip(constant_clip(5.0, 0.5f));
  src.set_volume(0.5f);
  src.play();
  eng.run_frames(3);
  // Clip level 0.5 times volume 0.5.
  EXPECT_NEAR(peak(), 0.25f, 1e-6);
  src.set_mute(true);
  const float t = src.time();
  eng.run_frames(3);
  EXPECT_EQ(peak(), 0.0f);
  EXPECT_NEAR(src.time(), t + 3.0 / 60.0, 1e-5) << "a muted channel keeps time";
  src.set_volume(3.0f);
  EXPECT_EQ(src.volume(), 1.0f) << "volume is 0..1";
}

TEST_F(AudioFixture, OneShotsInOneFrameAllSoundAndThePoolIsBounded) {
  const ClipPtr click = constant_clip(0.1, 0.2f);
  // Uses up the empty first frame, so the next step delivers sound.
  eng.step();
  src.play_one_shot(click, 1.0f);
  eng.step();
  const float single = peak();
  EXPECT_NEAR(single, 0.2f, 1e-6);
  // The click lasts 0.1 s, or 6 frames, so ten frames are enough for its voice to be given back.
  eng.run_frames(10);
  EXPECT_EQ(audio.mixer().active_voices(), 0);
  src.play_one_shot(click, 1.0f);
  src.play_one_shot(click, 1.0f);
  eng.step();
  EXPECT_NEAR(peak(), 2 * single, 1e-6) << "the second one-shot does not cut off the first";
  src.set_mute(true);
  src.play_one_shot(click, 1.0f);
  eng.step();
  EXPECT_EQ(peak(), 0.0f) << "one-shots follow the channel's mute";
  // Asks for 8 more voices than the pool has. The count is read without a step, so voices are
  // claimed inside play_one_shot().
  for (int i = 0; i < Mixer::kVoices + 8; ++i) src.play_one_shot(click, 0.1f);
  EXPECT_EQ(audio.mixer().active_voices(), Mixer::kVoices) << "oldest voices are taken over";
}

TEST_F(AudioFixture, StartOnCreateAndClipChangeStops) {
  Node& other = eng.scene().create("fx");
  auto& quiet = other.add_component<AudioSource>();
  EXPECT_FALSE(quiet.is_playing()) << "no clip, nothing to start";
  Node& third = eng.scene().create("bgm");
  // Kept inactive until the clip is set; otherwise the source would wake with nothing to play,
  // like quiet above.
  third.set_active(false);
  auto& autoplay = third.add_component<AudioSource>();
  autoplay.set_clip(ramp_clip(2.0));
  third.set_active(true);
  EXPECT_TRUE(autoplay.is_playing()) << "play_on_awake starts it when it wakes";
  autoplay.set_clip(ramp_clip(1.0));
  EXPECT_FALSE(autoplay.is_playing());
}

TEST_F(AudioFixture, SpectrumPeaksAtTheToneBin) {
  // Bin k covers k * 48000 / 128 Hz; 3000 Hz is bin 8. The clip runs at 48 kHz to keep it exact.
  std::vector<float> s(48000);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = 0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * 3000.0 * i / 48000.0));
  src.set_clip(make_clip("tone", 48000, 1, std::move(s)));
  std::array<float, Spectrum::kBins> bins{};
  src.spectrum(bins);
  EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f) << "not playing: zeros";
  src.play();
  // The first frame is empty; the other two deliver 800 samples each, more than the 128 the
  // spectrum spans.
  eng.run_frames(3);
  src.spectrum(bins);
  const auto peak_bin = std::max_element(bins.begin(), bins.end()) - bins.begin();
  EXPECT_EQ(peak_bin, 8);
  // The tone's amplitude is 0.8, so its bin reads about 0.4.
  EXPECT_NEAR(bins[8], 0.4f, 0.02f) << "half the amplitude";
  EXPECT_LT(bins[20], 0.001f) << "Blackman-Harris keeps leakage far down";
}

TEST(AudioSourceAlone, WithoutAnAudioEngineItIsSilentNotBroken) {
  ManualClock clock;
  Engine eng(clock);
  Node& n = eng.scene().create("x");
  auto& s = n.add_component<AudioSource>();
  s.set_clip(ramp_clip(1.0));
  // With no audio engine there is nothing to play through, so the call has no effect and the clock
  // stays at 0.
  s.play();
  eng.step();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(s.time(), 0.0f);
}

TEST(AudioSourceAlone, OutlivingTheAudioEngineIsSafe) {
  ManualClock clock;
  Engine eng(clock);
  Node& n = eng.scene().create("x");
  // The component belongs to a node in eng's scene, so the pointer stays valid after the block
  // ends; what the block destroys is the audio engine.
  AudioSource* s = nullptr;
  {
    AudioEngine audio(eng, {});
    s = &n.add_component<AudioSource>();
    s->set_clip(ramp_clip(1.0));
    s->play();
    eng.step();
  }
  // The source was playing when its audio engine went away; a new play() must do nothing instead
  // of reaching for the destroyed engine.
  s->play();
  EXPECT_FALSE(s->is_playing());
}
