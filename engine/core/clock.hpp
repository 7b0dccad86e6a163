#pragma once
// Frame clocks. The engine never reads the OS clock itself: the loop asks a FrameClock for the
// time of each frame. RealClock follows the steady clock; ManualClock advances by a fixed step,
// so headless runs and tests are exact and as fast as the CPU allows.

namespace engine {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds since the clock started; called once per frame by the loop.
  virtual double now_sec() = 0;
  // Called by the loop after each frame; a manual clock advances here.
  virtual void frame_done() {}
};

class RealClock final : public FrameClock {
 public:
  RealClock();
  double now_sec() override;

 private:
  long long start_ns_;
};

class ManualClock final : public FrameClock {
 public:
  explicit ManualClock(double step_sec = 1.0 / 60.0) : step_sec_(step_sec) {}
  double now_sec() override { return now_sec_; }
  void frame_done() override { now_sec_ += step_sec_; }

  double step_sec() const { return step_sec_; }
  void set_step_sec(double step_sec) { step_sec_ = step_sec; }
  void advance(double sec) { now_sec_ += sec; }

 private:
  double step_sec_;
  double now_sec_ = 0.0;
};

}  // namespace engine
