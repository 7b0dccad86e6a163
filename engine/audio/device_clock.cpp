/*
 * Turns uneven audio callbacks into a smooth stream time. on_callback() stores the latest buffer
 * and the measured pace; now_sec() copies them under the lock, estimates the device position and
 * steers its own running value towards it. The lock is dropped before the reader fields are
 * updated, so now_sec() relies on having a single reader.
 */
#include "engine/audio/device_clock.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void DeviceClock::on_callback(std::uint64_t frames_before, int frames, double steady_sec) {
  std::lock_guard lock(mutex_);
  // A frame count that went down means the stream restarted, so measuring begins again at pace 1.
  if (!have_callback_ || frames_before < frames_before_) {
    first_frames_ = frames_before;
    first_steady_sec_ = steady_sec;
    pace_ = 1.0;
  } else if (steady_sec - first_steady_sec_ >= kPaceWindowSec) {
    // Measured over consecutive windows, so a stall long ago stops weighing on the pace.
    const double device_sec = static_cast<double>(frames_before - first_frames_) / rate_hz_;
    // At 48000 Hz, 96480 frames in 2.0 s are 2.01 device seconds, a pace of 1.005.
    pace_ = std::clamp(device_sec / (steady_sec - first_steady_sec_), 0.5, 2.0);
    first_frames_ = frames_before;
    first_steady_sec_ = steady_sec;
  }
  have_callback_ = true;
  frames_before_ = frames_before;
  frames_ = frames;
  callback_steady_sec_ = steady_sec;
}

double DeviceClock::now_sec(double steady_sec) {
  double base_sec = 0.0;
  double span_sec = 0.0;
  double since_sec = 0.0;
  double pace = 1.0;
  {
    std::lock_guard lock(mutex_);
    if (!have_callback_) return last_value_sec_;
    base_sec = static_cast<double>(frames_before_) / rate_hz_;
    span_sec = static_cast<double>(frames_) / rate_hz_;
    since_sec = steady_sec - callback_steady_sec_;
    pace = pace_;
  }
  // Where the device is: somewhere inside the buffer it was last handed.
  const double device_sec = base_sec + std::clamp(since_sec * pace, 0.0, span_sec);
  if (!started_) {
    started_ = true;
    last_value_sec_ = device_sec;
    last_steady_sec_ = steady_sec;
    return device_sec;
  }
  double value = last_value_sec_ + std::max(0.0, steady_sec - last_steady_sec_) * pace;
  // With value 1.000 and the device at 1.010, the error of 0.010 is below kSnapSec and the value
  // becomes 1.001.
  const double error = device_sec - value;
  if (std::abs(error) > kSnapSec)
    value = device_sec;
  else
    value += error * kCorrection;
  // Both the snap and the nudge can point backwards; the value then holds still until the device
  // catches up.
  value = std::max(value, last_value_sec_);
  last_value_sec_ = value;
  last_steady_sec_ = steady_sec;
  return value;
}

}  // namespace engine
