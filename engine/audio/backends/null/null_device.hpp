#pragma once
// The null audio back end: headless runs and tests advance it by hand.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace engine {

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

}  // namespace engine
