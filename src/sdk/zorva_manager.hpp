#pragma once
// ZorvaManager: placed on the first scene; initialises the channel and logs the player in,
// retrying every 3 seconds (frame time) until both succeed. On login it creates the blocked-word
// filter. Start-up waits for Instance() to exist with IsLogin true. Main thread.
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace cadenza {

class ZorvaManager : public engine::Component {
 public:
  static constexpr float kRetrySec = 3.0f;

  static ZorvaManager* Instance() { return instance; }
  static void ResetInstance() { instance = nullptr; }

  bool IsLogin = false;
  int attempts() const { return attempts_; }  // InitSdk calls so far

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  void InitSdk();
  void DoLogin();
  void Retry();
  engine::Routine WaitAndInit();

  engine::RoutineId retry_ = 0;
  int attempts_ = 0;
  static inline ZorvaManager* instance = nullptr;
};

}  // namespace cadenza
