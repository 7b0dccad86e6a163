#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/audio/audio_source.hpp"

using namespace engine;

// SDL's dummy driver runs the real callback thread without sound hardware.
TEST(SdlDevice, DummyDriverFeedsTheMixerAndTheClock) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ManualClock clock;
  Engine eng(clock);
  AudioEngine audio(eng, {AudioEngine::Backend::Sdl, 48000, 256});
  ASSERT_EQ(audio.null_device(), nullptr) << "the dummy driver opens";
  EXPECT_EQ(audio.device_info().driver, "dummy");
  EXPECT_EQ(audio.device_info().rate_hz, 48000);
  EXPECT_GT(audio.device_info().buffer_frames, 0);
  Node& n = eng.persistent().create("music");
  auto& src = n.add_component<AudioSource>();
  src.set_clip(make_clip("dc", 44100, 1, std::vector<float>(44100 * 10, 0.1f)));
  src.play();
  const float start = src.time();
  double last = audio.stream_sec();
  // Frames until the device has taken a few buffers (the test runner's limit catches a hang).
  while (audio.device().frames_delivered() < 4u * static_cast<unsigned>(audio.device_info().buffer_frames)) {
    eng.step();
    ASSERT_GE(audio.stream_sec(), last);
    last = audio.stream_sec();
    std::this_thread::yield();
  }
  do {
    eng.step();
    std::this_thread::yield();
  } while (src.time() == start);
  EXPECT_GT(src.time(), start);
  EXPECT_TRUE(src.is_playing());
  unsetenv("SDL_AUDIODRIVER");
}
