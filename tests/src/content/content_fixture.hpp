/*
 * Provides the base class for content tests: it loads the tables and a sample audio file before
 * each test and builds records whose addresses point at the test server and whose cache paths lie
 * in the temporary folder. Tests add routes to the server, pump the engine and count the requests
 * that arrived.
 */
#pragma once
// Loader tests: an engine on a manual clock, a real HTTP server on 127.0.0.1, the web client, a
// temporary data folder and the shipped table file.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "src/music/music_info.hpp"
#include "src/content/content_infos.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza::test {

inline std::string Fixture(const std::string& relative) {
  return TempDir::read(std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/" + relative);
}
inline std::string PackRoot() { return std::string(CADENZA_SOURCE_DIR) + "/content/pack"; }

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace t = Ostrel::Excel2Json::Export;
    // The tables are static state, so they are cleared here and again in TearDown to keep tests
    // independent.
    t::TableHelper::Reset();
    ASSERT_TRUE(t::TableHelper::CreateAllTableFromFile(PackRoot() + "/resources/TableTool/allInOne.txt"));
    mp3 = Fixture("audio/onset.mp3");
    ASSERT_FALSE(mp3.empty());
  }
  void TearDown() override { Ostrel::Excel2Json::Export::TableHelper::Reset(); }

  // Paths are relative, so the records built below resolve them against the server address.
  MusicInfo Info(const std::string& id) {
    MusicInfo info;
    info.musicId = id;
    info.musicFile = "bgm/" + id + ".mp3";
    info.json_qvdr = "json/" + id + ".json";
    info.coverFile = "fm/" + id + ".png";
    return info;
  }
  MusicClipInfo Clip(const std::string& id) { return MusicClipInfo(Info(id), "All", data.path(), server.url("/")); }
  MusicJsonInfo Json(const std::string& id) { return MusicJsonInfo(Info(id), "All", data.path(), server.url("/")); }
  CoverInfo Cover(const std::string& id) { return CoverInfo(Info(id), data.path(), server.url("/")); }
  std::size_t Requests(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 1 for an exact path match and 0 otherwise.
    for (auto& r : server.requests()) n += r.path == path;
    return n;
  }

  // Order matters: the engine takes the clock, so the clock must be built before it and destroyed
  // after it.
  engine::ManualClock clock;
  engine::Engine engine{clock};
  HttpServer server;
  engine::WebClient client;
  TempDir data;
  std::string mp3;
};

}  // namespace cadenza::test
