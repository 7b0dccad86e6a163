/*
 * Gives each storage test an empty folder of its own and collects what the code logs in memory. A
 * derived fixture must call the base SetUp first, because dir is assigned there, and the base
 * TearDown last.
 */
#pragma once
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

// A fresh temporary data folder per test, removed afterwards, and a capture of log lines.
struct TempDir : ::testing::Test {
  std::filesystem::path dir;
  std::ostringstream log;
  std::shared_ptr<spdlog::logger> old_logger;

  void SetUp() override {
    auto base = std::filesystem::temp_directory_path();
    std::string name = std::string("cadenza-storage-") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                       std::to_string(::getpid());
    dir = base / name;
    // Clears leftovers of an interrupted run that had the same test name and pid.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    old_logger = spdlog::default_logger();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  }
  void TearDown() override {
    // The capturing logger writes into log, so it must stop being the default before this object
    // is destroyed.
    spdlog::set_default_logger(old_logger);
    std::filesystem::remove_all(dir);
  }
  std::string logged() const { return log.str(); }
};
