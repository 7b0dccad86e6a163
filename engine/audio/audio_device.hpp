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

}  // namespace engine
