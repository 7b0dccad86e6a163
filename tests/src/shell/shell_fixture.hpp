#pragma once
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "engine/core/engine.hpp"
#include "src/core/event_center.hpp"
#include "src/core/frame_hub.hpp"
#include "src/core/game_setting.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/panel_manager.hpp"
#include "src/core/timers.hpp"

// An engine on a manual clock of 0.125 s frames (exact in binary), fresh singletons, and a
// capture of log lines.
struct ShellFixture : ::testing::Test {
  std::ostringstream log;
  std::shared_ptr<spdlog::logger> old;
  engine::ManualClock clock{0.125};
  std::unique_ptr<engine::Engine> eng;

  void SetUp() override {
    old = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
    cadenza::TimeModule::Instance().Clear();
    cadenza::EventCenter::Instance().Clear();
    reset_singletons();
    eng = std::make_unique<engine::Engine>(clock);
    eng->register_scene("A", [](engine::Scene&) {});
    eng->register_scene("B", [](engine::Scene&) {});
    eng->load_scene_now("A");
  }
  void TearDown() override {
    cadenza::TimeModule::Instance().Clear();
    eng.reset();
    reset_singletons();
    spdlog::set_default_logger(old);
  }
  static void reset_singletons() {
    cadenza::FrameHub::ResetSingleton();
    cadenza::ObjectPool::ResetSingleton();
    cadenza::PanelManager::ResetSingleton();
    cadenza::GameSetting::ResetSingleton();
  }
  // Frames until the engine's frame time reaches `sec` (the first frame has delta 0).
  void run_until(double sec) {
    while (eng->time().time_sec + 1e-9 < sec) eng->step();
  }
  std::string logged() const { return log.str(); }
};
