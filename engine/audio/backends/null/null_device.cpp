#include "engine/audio/backends/null/null_device.hpp"

#include <cmath>

namespace engine {

NullDevice::NullDevice(int rate_hz) {
  info_.driver = "null";
  info_.rate_hz = rate_hz;
  info_.buffer_frames = 0;
  // A quarter second covers the longest frame the loop allows.
  last_.reserve(static_cast<std::size_t>(rate_hz / 2) * 2);
}

double NullDevice::stream_sec(double) { return static_cast<double>(delivered_) / info_.rate_hz; }

void NullDevice::advance(double sec) {
  if (sec <= 0.0) return;
  const double want = carry_frames_ + sec * info_.rate_hz;
  // Snap values within a millionth of a frame, so 1/60 s at 48 kHz is 800 frames, not 799.
  const double whole = std::floor(want + 1e-6);
  carry_frames_ = std::max(0.0, want - whole);
  advance_frames(static_cast<int>(whole));
}

void NullDevice::advance_frames(int frames) {
  if (frames <= 0 || !mixer_) return;
  last_.resize(static_cast<std::size_t>(frames) * 2);
  mixer_->mix(last_.data(), frames, delivered_);
  delivered_ += static_cast<std::uint64_t>(frames);
}

}  // namespace engine
