/*
 * Builds the output device, mixer and clip loader and drives them from the frame loop. In the
 * input phase it advances the null device if that is in use, then fixes the stream time, then lets
 * the mixer settle finished playback against that time. The newest engine is the global one and
 * hands the place back to its predecessor when destroyed, so nested engines must go in reverse
 * order.
 */
#include "engine/core/engine.hpp"
#include "engine/audio/audio_engine.hpp"

#include <cassert>
#include <chrono>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/audio/backends/sdl/sdl_device.hpp"

namespace engine {

namespace {
AudioEngine* g_audio = nullptr;

double steady_now_sec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

AudioEngine::AudioEngine(Engine& engine, Options options) : engine_(engine), previous_(g_audio) {
  if (options.backend == Backend::Sdl) {
    device_ = open_sdl_device(options.rate_hz, options.buffer_frames);
    if (!device_) spdlog::warn("audio: falling back to the null device");
  }
  // Reached for the Null back end and also when SDL would not open. device_ owns the object; null_
  // only borrows it.
  if (!device_) {
    auto null = std::make_unique<NullDevice>(options.rate_hz);
    null_ = null.get();
    device_ = std::move(null);
  }
  // The mixer runs at the rate the device granted, which can differ from options.rate_hz.
  mixer_ = std::make_unique<Mixer>(device_->info().rate_hz);
  loader_ = std::make_unique<ClipLoader>(engine.queue());
  device_->start(*mixer_);
  engine_.add_system(Phase::Input, *this);
  g_audio = this;
  life_ = std::make_shared<AudioEngine*>(this);
}

AudioEngine::~AudioEngine() {
  // Expiring this first turns later calls from surviving channels into no-ops before the mixer
  // goes away.
  life_.reset();
  engine_.remove_system(*this);
  device_.reset();  // the device thread stops before the mixer goes
  loader_.reset();
  g_audio = previous_;
}

AudioEngine& AudioEngine::get() {
  assert(g_audio && "no audio engine");
  return *g_audio;
}

bool AudioEngine::exists() { return g_audio != nullptr; }

double AudioEngine::refresh_stream_sec() {
  stream_sec_ = device_->stream_sec(steady_now_sec());
  return stream_sec_;
}

void AudioEngine::run_phase(Phase phase, float delta_sec) {
  if (phase != Phase::Input) return;
  if (null_) {
    // Frame time summed the way the loop sums it, so the device never drifts from it by more
    // than half a frame of output.
    null_elapsed_sec_ += delta_sec;
    // Rounds the running total, not each step: at 48000 Hz, steps of 1/144 s reach 333, 667, then
    // 1000 frames.
    const auto target = static_cast<std::uint64_t>(std::llround(null_elapsed_sec_ * null_->info().rate_hz));
    if (target > null_->frames_delivered())
      null_->advance_frames(static_cast<int>(target - null_->frames_delivered()));
  }
  refresh_stream_sec();
  mixer_->settle_finished(stream_sec_);
}

}  // namespace engine
