#pragma once
// The audio service: one output device, the mixer, the clip loader and the stream clock.
//
// Made once by the application (or a test) after the Engine, destroyed before it. It joins the
// frame loop as an input-phase system: at the start of each frame it fixes the stream time that
// every channel's position is read against (so all reads in a frame agree), and with the null
// device it first mixes exactly the frame's step, so headless play follows frame time exactly.
// Main thread only, apart from what the device does on its own thread.
#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/backends/null/null_device.hpp"
#include "engine/audio/clip_loader.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/spectrum.hpp"
#include "engine/core/frame_system.hpp"

namespace engine {

class Engine;

class AudioEngine final : public FrameSystem {
 public:
  enum class Backend { Null, Sdl };
  struct Options {
    Backend backend = Backend::Null;
    int rate_hz = 48000;
    int buffer_frames = 256;  // asked of the SDL device
  };

  AudioEngine(Engine& engine, Options options);
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  static AudioEngine& get();
  static bool exists();
  // Null once this audio engine is gone; channels hold it so they outlive it safely.
  std::weak_ptr<AudioEngine*> life() const { return life_; }

  // Parts.
  Mixer& mixer() { return *mixer_; }
  ClipLoader& loader() { return *loader_; }
  Spectrum& spectrum() { return spectrum_; }
  const DeviceInfo& device_info() const { return device_->info(); }
  AudioDevice& device() { return *device_; }
  // The null device when that is the back end in use (the SDL one failed to open included).
  NullDevice* null_device() { return null_; }

  // Stream time of this frame, in seconds of output consumed by the device.
  double stream_sec() const { return stream_sec_; }
  // Reads the device again now (between frames, e.g. in a benchmark).
  double refresh_stream_sec();

  void run_phase(Phase phase, float delta_sec) override;

 private:
  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  NullDevice* null_ = nullptr;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<ClipLoader> loader_;
  Spectrum spectrum_;
  double stream_sec_ = 0.0;
  double null_elapsed_sec_ = 0.0;
  AudioEngine* previous_ = nullptr;
  std::shared_ptr<AudioEngine*> life_;
};

}  // namespace engine
