#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/device_clock.hpp"

using engine::DeviceClock;

// A device that plays continuously at 48 kHz, whose callbacks for 256-frame buffers arrive up to
// 2 ms late. The true stream time at steady time t is t. Read at 60 Hz.
TEST(DeviceClock, InterpolatesBetweenLateCallbacksMonotonicAndClose) {
  constexpr int kRate = 48000, kBuffer = 256;
  DeviceClock clock(kRate);
  std::uint64_t frames = 0;
  double next_callback = 0.0;
  std::uint32_t x = 7;
  double worst = 0.0, last = -1.0;
  const double read_step = 1.0 / 60.0 + 0.00013;  // not a multiple of the buffer
  int k = 0;
  for (double t = 0.0; t < 60.0; t += read_step) {
    while (next_callback <= t) {
      x = x * 1664525u + 1013904223u;
      const double late = (x >> 8) % 2000 * 1e-6;
      clock.on_callback(frames, kBuffer, next_callback + late);
      frames += kBuffer;
      ++k;
      next_callback = static_cast<double>(frames) / kRate;
    }
    const double v = clock.now_sec(t);
    ASSERT_GE(v, last) << "at " << t;
    last = v;
    if (t > 0.5) worst = std::max(worst, std::abs(v - t));
  }
  EXPECT_LT(worst, 0.002) << "within the callback jitter";
}

// A driver whose clock runs 4% fast against the steady clock (SDL's dummy driver does about that).
TEST(DeviceClock, FollowsADeviceThatRunsFastWithoutLagging) {
  constexpr int kRate = 48000, kBuffer = 256;
  constexpr double kPace = 1.04;
  DeviceClock clock(kRate);
  std::uint64_t frames = 0;
  double worst = 0.0;
  for (double t = 0.0; t < 20.0; t += 1.0 / 60.0) {
    while (static_cast<double>(frames) / kRate / kPace <= t) {
      clock.on_callback(frames, kBuffer, static_cast<double>(frames) / kRate / kPace);
      frames += kBuffer;
    }
    const double v = clock.now_sec(t);
    if (t > 3.0) worst = std::max(worst, std::abs(v - t * kPace));
  }
  EXPECT_LT(worst, 0.001) << "the clock runs at the device's pace, not the steady clock's";
}

// The device stops for 300 ms (an underrun) and goes on from where it was: the clock waits for
// it, then tracks it again within a few seconds, the stall forgotten by the pace.
TEST(DeviceClock, RecoversItsPaceAfterAStall) {
  constexpr int kRate = 48000, kBuffer = 480;
  DeviceClock clock(kRate);
  std::uint64_t frames = 0;
  double device_start = 0.0;  // steady time at which the device's frame 0 would have played
  double worst_late = 0.0, last = -1.0;
  for (double t = 0.0; t < 15.0; t += 1.0 / 60.0) {
    if (t >= 3.0 && device_start == 0.0) device_start = 0.3;  // the stall
    while (device_start + static_cast<double>(frames) / kRate <= t) {
      clock.on_callback(frames, kBuffer, device_start + static_cast<double>(frames) / kRate);
      frames += kBuffer;
    }
    const double v = clock.now_sec(t);
    ASSERT_GE(v, last);
    last = v;
    if (t > 10.0) worst_late = std::max(worst_late, std::abs(v - (t - device_start)));
  }
  EXPECT_LT(worst_late, 0.001);
}

TEST(DeviceClock, HoldsAtTheBufferEndDuringAStallThenSnaps) {
  DeviceClock clock(48000);
  clock.on_callback(0, 480, 10.0);
  EXPECT_DOUBLE_EQ(clock.now_sec(10.0), 0.0);
  EXPECT_NEAR(clock.now_sec(10.005), 0.005, 1e-3);
  // No callback for 200 ms: never past the 10 ms of data handed over.
  EXPECT_LE(clock.now_sec(10.2), 0.010 + 1e-9);
  // The device comes back far ahead (frames were consumed while we did not hear of it).
  clock.on_callback(48000, 480, 10.3);
  EXPECT_NEAR(clock.now_sec(10.3), 1.0, 1e-9) << "snapped, no slow drift over a second";
  EXPECT_EQ(DeviceClock(48000).now_sec(5.0), 0.0) << "no callback yet";
}
