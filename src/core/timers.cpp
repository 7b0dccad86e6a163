/*
 * Counts frame time in two stages, each a subscriber to the FrameHub update event. Start()
 * attaches the delay stage, which swaps itself for the tick stage once the delay has passed.
 * Pausing leaves the subscription in place and only clears running_, while stopping removes it.
 * TimeModule owns the timers by name and reacts to bus events; a one-shot timer ends by
 * dispatching Timer_Destroy, which makes the module drop it.
 */
#include "src/core/timers.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "src/core/frame_hub.hpp"

namespace cadenza {

namespace {
constexpr int kDelayTag = 1;
constexpr int kTickTag = 2;
}  // namespace

// OnStop and OnPause are declared before info_, so they are copied out before info is moved from.
// Pause() and Stop() call these copies, not the ones inside info_.
DAQTimer::DAQTimer(DAQCreateTimerInfo info) : OnStop(info.OnStop), OnPause(info.OnPause), info_(std::move(info)) {}

DAQTimer::~DAQTimer() = default;

double DAQTimer::Now() { return engine::Engine::exists() ? engine::Engine::get().time().time_sec : 0.0; }

void DAQTimer::Start() {
  if (running_) return;
  running_ = true;
  // Start() stamps the start too, so RunningTimeForStop_Milliseconds means something.
  start_time_ = Now();
  // A paused timer still has its stage attached, so starting it again only sets running_; a second
  // subscription would count time twice.
  if (!attached_ && !delay_attached_) AttachDelay();
}

void DAQTimer::StartByCoverTime(float run_time) {
  if (running_) return;
  // The preset counts towards the first tick: with a frequency of 10 and 7 given, that tick comes
  // after 3 more seconds of ticking.
  run_time_ = run_time;
  start_time_ = Now();
  running_ = true;
  if (!attached_ && !delay_attached_) AttachDelay();
}

void DAQTimer::AttachDelay() {
  FrameHub* hub = FrameHub::Instance();
  if (!hub) return;
  delay_attached_ = true;
  // The stage holds the timer alive while it is attached, even if the module forgets it mid-tick.
  auto self = shared_from_this();
  hub->EventUpdate.Add({this, kDelayTag}, [self](float dt) { self->DelayStage(dt); });
}

void DAQTimer::DelayStage(float dt) {
  current_delay_ += dt;
  if (current_delay_ < info_.DelayTime) return;
  current_delay_ = 0.0f;
  FrameHub* hub = FrameHub::Instance();
  if (!hub) return;
  hub->EventUpdate.Remove({this, kDelayTag});
  delay_attached_ = false;
  auto self = shared_from_this();
  hub->EventUpdate.Add({this, kTickTag}, [self](float d) { self->TickStage(d); });
  attached_ = true;
}

void DAQTimer::TickStage(float dt) {
  if (!running_) return;
  run_time_ += dt;
  if (run_time_ < info_.TimerFrequency) return;
  ++tick_count_;
  // The excess is dropped, so at most one tick fires per frame: at frequency 1.0, reaching 1.01
  // restarts from 0, not 0.01.
  run_time_ = 0.0f;
  if (info_.OnTick) info_.OnTick(*this);
  // running_ is tested again because OnTick may have paused or stopped the timer.
  if (info_.TimerType == DAQTimerType::Once && running_) {
    Stop();
    EventCenter::Instance().Dispatch(EventEnum::Timer_Destroy, info_);
  }
}

void DAQTimer::Pause() {
  if (!running_) return;
  running_ = false;
  pause_time_ = Now();
  if (OnPause) OnPause(*this);
}

void DAQTimer::Resume() {
  // Stop() clears both flags, so a stopped timer cannot be resumed and needs Start().
  if (attached_ || delay_attached_) running_ = true;
}

void DAQTimer::Detach() {
  FrameHub* hub = FrameHub::Instance();
  if (hub) {
    if (delay_attached_) hub->EventUpdate.Remove({this, kDelayTag});
    if (attached_) hub->EventUpdate.Remove({this, kTickTag});
  }
  delay_attached_ = false;
  attached_ = false;
}

void DAQTimer::Stop() {
  if (!running_ && !attached_ && !delay_attached_) return;
  running_ = false;
  stop_time_ = Now();
  Detach();
  if (OnStop) OnStop(*this);
}

long long DAQTimer::RunningTimeForStop_Milliseconds() const {
  return static_cast<long long>(std::trunc((stop_time_ - start_time_) * 1000.0));
}

void TimeModule::EventRegister() {
  if (registered_) return;
  registered_ = true;
  auto& bus = EventCenter::Instance();
  bus.AddListener(EventEnum::Timer_Create, this, [this](const std::any& arg) {
    // The pointer form of any_cast gives null for a payload of another type, so such an event is
    // ignored instead of throwing.
    if (auto* info = std::any_cast<DAQCreateTimerInfo>(&arg)) OnCreateTimer(*info);
  });
  bus.AddListener(EventEnum::Timer_Destroy, this, [this](const std::any& arg) {
    if (auto* info = std::any_cast<DAQCreateTimerInfo>(&arg)) OnDestroyTimer(*info);
  });
}

void TimeModule::OnCreateTimer(const DAQCreateTimerInfo& info) {
  // On a duplicate name the existing timer and its settings stay, but the new info's
  // CreateCallBack still runs, with the old timer.
  if (timerDictionary.count(info.TimerName))
    spdlog::warn("尝试创建重名【" + info.TimerName + "】计时器");
  else
    timerDictionary[info.TimerName] = std::make_shared<DAQTimer>(info);
  auto timer = timerDictionary[info.TimerName];  // kept alive through the callback
  if (info.CreateCallBack)
    info.CreateCallBack(*timer);
  else
    spdlog::warn("【" + info.TimerName + "】计时器创建回调为空！");
}

void TimeModule::OnDestroyTimer(const DAQCreateTimerInfo& info) {
  auto it = timerDictionary.find(info.TimerName);
  if (it == timerDictionary.end()) return;
  // This copy keeps the timer alive after the erase. Erasing first means OnStop no longer finds it
  // under its name.
  auto timer = it->second;
  timerDictionary.erase(it);
  timer->Stop();
}

DAQTimer* TimeModule::Find(const std::string& name) const {
  auto it = timerDictionary.find(name);
  return it == timerDictionary.end() ? nullptr : it->second.get();
}

void TimeModule::Clear() {
  if (registered_) {
    EventCenter::Instance().RemoveListener(EventEnum::Timer_Create, this);
    EventCenter::Instance().RemoveListener(EventEnum::Timer_Destroy, this);
    registered_ = false;
  }
  // The map is moved out first, so an OnStop that changes timerDictionary cannot disturb the loop.
  auto all = std::move(timerDictionary);
  timerDictionary.clear();
  for (auto& [name, t] : all) t->Stop();
}

}  // namespace cadenza
