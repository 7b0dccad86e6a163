#pragma once
// Stream time of an audio device, in seconds of samples consumed.
//
// The device reports, at each callback, how many frames it had taken before that callback. Between
// callbacks the time is interpolated with the steady clock, clamped so it never runs past the data
// handed over. The interpolated value runs at the device's own pace (frames taken per steady
// second, measured over windows of a few seconds: a driver or sound card whose clock differs from the
// steady clock would otherwise leave it lagging), is nudged towards the device position each read
// and snaps to it past a tolerance (a stall, a device restart). It never runs backwards.
//
// on_callback: the audio thread. now_sec: one reader thread (the main thread). Steady-clock
// times are passed in, so tests drive the clock by hand.
#include <cstdint>
#include <mutex>

namespace engine {

class DeviceClock {
 public:
  explicit DeviceClock(int rate_hz) : rate_hz_(rate_hz) {}

  // Audio thread: a callback at steady time `steady_sec` is about to deliver `frames` frames
  // that follow the `frames_before` already delivered.
  void on_callback(std::uint64_t frames_before, int frames, double steady_sec);

  // Reader: the stream time at steady time `steady_sec`.
  double now_sec(double steady_sec);

  // Largest distance from the device position that is corrected smoothly; beyond it, snap.
  static constexpr double kSnapSec = 0.030;
  // Fraction of the remaining error removed at each read.
  static constexpr double kCorrection = 0.1;
  // The pace is measured over windows of this much steady time (1 until the first one ends).
  static constexpr double kPaceWindowSec = 2.0;

 private:
  int rate_hz_;
  std::mutex mutex_;
  bool have_callback_ = false;
  std::uint64_t frames_before_ = 0;
  int frames_ = 0;
  double callback_steady_sec_ = 0.0;
  std::uint64_t first_frames_ = 0;
  double first_steady_sec_ = 0.0;
  double pace_ = 1.0;  // device seconds per steady second
  // Reader state.
  bool started_ = false;
  double last_value_sec_ = 0.0;
  double last_steady_sec_ = 0.0;
};

}  // namespace engine
