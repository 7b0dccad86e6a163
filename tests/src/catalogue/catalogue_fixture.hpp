/*
 * Gives catalogue tests two kinds of data: made-up songs, which go from Song records through
 * CatalogueText into the JSON text that a catalogue is built from, and the real files below
 * PackRoot. CatalogueTest is the base fixture. It loads the tables before each test and clears
 * them afterwards, because TableHelper keeps them in static state that would carry over.
 */
#pragma once
// Shared set-up for catalogue tests: a real preference database in a temporary folder, the
// shipped table file, an engine on a manual clock, and synthetic catalogue files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza::test {

inline std::string PackRoot() { return std::string(CADENZA_SOURCE_DIR) + "/content/pack"; }

// Returns nothing because ASSERT_TRUE can only be used in a void function. A failed load marks the
// test as failed and leaves this function only.
inline void LoadShippedTables() {
  namespace t = Ostrel::Excel2Json::Export;
  t::TableHelper::Reset();
  ASSERT_TRUE(t::TableHelper::CreateAllTableFromFile(PackRoot() + "/resources/TableTool/allInOne.txt"));
}

// One record of a synthetic catalogue.
struct Song {
  // Tests fill this by position, as in {"EN001", "", "", "coin", "0"} for type and cost, so a new
  // field belongs at the end.
  std::string id;
  std::string ex_show = "";
  std::string ex_state = "";
  std::string unlockType = "";
  std::string unlockCost = "";
  std::string musicFile = "";  // default bgm/<id>.mp3
  std::string json = "";       // default json/<id>.json
};

// An empty musicFile or json is replaced by its default address, so this can't produce a song
// without one; tests for missing addresses write their JSON by hand.
inline std::string CatalogueText(const std::vector<Song>& songs) {
  nlohmann::json arr = nlohmann::json::array();
  for (const Song& s : songs) {
    arr.push_back({{"musicId", s.id},
                   {"musicName", "Song " + s.id},
                   {"singerName", "Singer"},
                   {"coverFile", "fm/" + s.id + ".png"},
                   {"musicFile", s.musicFile.empty() ? "bgm/" + s.id + ".mp3" : s.musicFile},
                   {"json_qvdr", s.json.empty() ? "json/" + s.id + ".json" : s.json},
                   {"ex_show", s.ex_show},
                   {"ex_state", s.ex_state},
                   {"unlockType", s.unlockType},
                   {"unlockCost", s.unlockCost}});
  }
  return arr.dump();
}

// Ids "EN001".."EN<n>".
inline std::vector<Song> NumberedSongs(int n, const std::string& prefix = "EN") {
  std::vector<Song> out;
  for (int i = 1; i <= n; ++i) {
    char id[16];
    // Numbers are padded to three digits, so 7 becomes EN007. The text is cut at 15 characters to
    // fit the buffer, which leaves room for short prefixes only.
    std::snprintf(id, sizeof id, "%s%03d", prefix.c_str(), i);
    out.push_back(Song{id});
  }
  return out;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadShippedTables(); }
  void TearDown() override { Ostrel::Excel2Json::Export::TableHelper::Reset(); }

  // Each frame moves time on by half a second. The order of the members matters: the engine uses
  // the clock, and secure refers to *prefs, which lives in dir.
  engine::ManualClock clock{0.5};
  engine::Engine engine{clock};
  TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  engine::SecurePrefStore secure{*prefs, engine::PrefSecret{1, 2, 3}};
};

}  // namespace cadenza::test
