#pragma once
// Named timers on the frame hub. A timer is stopped -> delaying -> ticking <-> paused -> stopped.
// Timers are created and destroyed through the event bus (EventEnum::Timer_Create and
// Timer_Destroy with a DAQCreateTimerInfo), handled by TimeModule.
//
// Times: frequencies and delays are seconds of frame time. StartTime, StopTime and PauseTime are
// the engine's frame time (seconds since start) at those moments: the game never reads the wall
// clock here, so runs are repeatable. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "src/core/event_center.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

enum class DAQTimerType : int { Once = 0, Repeat = 1 };

class DAQTimer;
using DAQTimerCallback = std::function<void(DAQTimer&)>;

struct DAQCreateTimerInfo {
  std::string TimerName;
  DAQTimerCallback CreateCallBack;
  float TimerFrequency = 1.0f;  // seconds between ticks
  float DelayTime = 0.0f;       // seconds before counting starts
  DAQTimerType TimerType = DAQTimerType::Once;
  DAQTimerCallback OnTick;
  DAQTimerCallback OnPause;
  DAQTimerCallback OnStop;

  DAQCreateTimerInfo() = default;
  DAQCreateTimerInfo(std::string name, DAQTimerCallback create, DAQTimerCallback tick, float frequency,
                     float delay, DAQTimerType type, DAQTimerCallback pause = {}, DAQTimerCallback stop = {})
      : TimerName(std::move(name)),
        CreateCallBack(std::move(create)),
        TimerFrequency(frequency),
        DelayTime(delay),
        TimerType(type),
        OnTick(std::move(tick)),
        OnPause(std::move(pause)),
        OnStop(std::move(stop)) {}
  DAQCreateTimerInfo& SetOnPause(DAQTimerCallback cb) {
    OnPause = std::move(cb);
    return *this;
  }
  DAQCreateTimerInfo& SetOnStop(DAQTimerCallback cb) {
    OnStop = std::move(cb);
    return *this;
  }
};

class DAQTimer : public std::enable_shared_from_this<DAQTimer> {
 public:
  explicit DAQTimer(DAQCreateTimerInfo info);
  ~DAQTimer();

  // Ignored while running. Attaches the delay stage to the hub when nothing is attached.
  void Start();
  // Start with RunTime preset (e.g. resuming a countdown that had `run_time` seconds counted).
  void StartByCoverTime(float run_time);
  void Pause();   // ticks stop; the stage stays attached
  void Resume();  // ticks go on
  // Stops and detaches; calls OnStop once (a stopped timer stopped again does nothing).
  void Stop();
  // (StopTime - StartTime) in whole milliseconds, truncated.
  long long RunningTimeForStop_Milliseconds() const;

  const DAQCreateTimerInfo& TimerInfo() const { return info_; }
  bool RunToggle() const { return running_; }
  float CurrentDelayTime() const { return current_delay_; }
  float RunTime() const { return run_time_; }
  int TickCount() const { return tick_count_; }
  double StartTime() const { return start_time_; }
  double StopTime() const { return stop_time_; }
  double PauseTime() const { return pause_time_; }
  bool Attached() const { return attached_; }
  DAQTimerCallback OnStop;
  DAQTimerCallback OnPause;

 private:
  static double Now();
  void AttachDelay();
  void DelayStage(float dt);
  void TickStage(float dt);
  void Detach();

  DAQCreateTimerInfo info_;
  bool running_ = false;
  float current_delay_ = 0.0f;
  float run_time_ = 0.0f;
  int tick_count_ = 0;
  double start_time_ = 0.0, stop_time_ = 0.0, pause_time_ = 0.0;
  bool attached_ = false;        // tick stage on the hub
  bool delay_attached_ = false;  // delay stage on the hub
};

class TimeModule {
 public:
  static TimeModule& Instance() { return Singleton<TimeModule>::Instance(); }
  // Listens for Timer_Create / Timer_Destroy (once; calling again changes nothing).
  void EventRegister();
  void OnCreateTimer(const DAQCreateTimerInfo& info);
  void OnDestroyTimer(const DAQCreateTimerInfo& info);
  DAQTimer* Find(const std::string& name) const;
  // Stops and forgets every timer and stops listening (a new run or a test).
  void Clear();

  std::map<std::string, std::shared_ptr<DAQTimer>> timerDictionary;

 private:
  bool registered_ = false;
};

}  // namespace cadenza
