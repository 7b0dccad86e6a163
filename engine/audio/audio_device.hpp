#pragma once
// Audio output back ends. A device pulls stereo float frames from the mixer and reports the
// frames it has taken to the device clock. The SDL device runs on SDL's audio thread; the null
// device is advanced by hand (by the frame loop in headless runs), so mixing follows frame time
// exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/device_clock.hpp"
#include "engine/audio/mixer.hpp"

namespace engine {

struct DeviceInfo {
  std::string driver;    // "null", or SDL's driver name ("pulseaudio", "disk", "dummy", ...)
  int rate_hz = 0;
  int buffer_frames = 0;  // frames per device callback
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const DeviceInfo& info() const = 0;
  // Main thread, once: starts pulling from `mixer`, which runs at info().rate_hz.
  virtual void start(Mixer& mixer) = 0;
  // Main thread: the stream time to use for this frame, seconds of frames consumed.
  virtual double stream_sec(double steady_sec) = 0;
  // Frames handed to the device so far (any thread).
  virtual std::uint64_t frames_delivered() const = 0;
};

// Mixes only when told to. Keeps the last mixed buffer for inspection.
class NullDevice final : public AudioDevice {
 public:
  explicit NullDevice(int rate_hz);
  const DeviceInfo& info() const override { return info_; }
  void start(Mixer& mixer) override { mixer_ = &mixer; }
  double stream_sec(double) override;
  std::uint64_t frames_delivered() const override { return delivered_; }

  // Consumes `sec` seconds of output (fractions of a frame carry to the next call).
  void advance(double sec);
  void advance_frames(int frames);
  // The frames mixed by the last advance, stereo interleaved.
  const std::vector<float>& last_output() const { return last_; }

 private:
  Mixer* mixer_ = nullptr;
  DeviceInfo info_;
  std::uint64_t delivered_ = 0;
  double carry_frames_ = 0.0;
  std::vector<float> last_;
};

// Opens SDL's default output device (SDL_AUDIODRIVER picks the driver): float stereo, asking
// for `rate_hz` and `buffer_frames` per callback; info() tells what the device granted. Returns
// null (and logs why) when no device opens.
std::unique_ptr<AudioDevice> open_sdl_device(int rate_hz, int buffer_frames);

}  // namespace engine
