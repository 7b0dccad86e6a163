#pragma once
// A fresh SDK world per test: an engine on a manual clock of 0.125 s frames (exact in binary),
// a temporary data folder with its own preference stores, the shipped content pack, a web
// client, settings chosen by the test, and a capture of the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "engine/storage/storage.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/sdk/zorva_manager.hpp"
#include "src/sdk/zorva_sdk.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

struct SdkFixture : ::testing::Test {
  cadenza::test::TempDir dir;
  engine::Settings settings;
  engine::ManualClock clock{0.125};
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::WebClient> web;
  std::unique_ptr<cadenza::test::LogCapture> log;

  void SetUp() override {
    engine::DataDir::set_current(dir.path() / "data");
    engine::Storage::open(dir.path() / "data");
    log = std::make_unique<cadenza::test::LogCapture>();
    ResetStatics();
    eng = std::make_unique<engine::Engine>(clock);
    eng->register_scene("A", [](engine::Scene&) {});
    eng->load_scene_now("A");
    assets = std::make_unique<engine::Assets>(std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack");
    web = std::make_unique<engine::WebClient>();
  }
  void TearDown() override {
    web.reset();
    assets.reset();
    eng.reset();
    ResetStatics();
    engine::Storage::close();
    engine::Settings::set_current(engine::Settings{});
    log.reset();
  }
  static void ResetStatics() {
    cadenza::ZorvaSdk::ResetInstance();
    cadenza::ZorvaManager::ResetInstance();
    cadenza::BlockedWordsController::ResetInstance();
    cadenza::ZorvaSdk::LOG_MODE = false;
    cadenza::ZorvaSdk::UserPropertyIsEnable = true;
  }
  // Applies the settings chosen so far (call before the facade is first used).
  void Use(std::initializer_list<std::pair<std::string, std::string>> values) {
    for (auto& [k, v] : values) settings.set(k, v);
    engine::Settings::set_current(settings);
  }
  void RunUntil(double sec) {
    while (eng->time().time_sec + 1e-9 < sec) eng->step();
  }
  bool Logged(const std::string& s) const { return log->contains(s); }
};
