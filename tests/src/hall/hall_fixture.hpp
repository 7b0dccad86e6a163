#pragma once
// The real "MusicHall" scene on a manual clock with a real preference store, fed 45 songs S0..S44
// ("All" has banner slots at 0, 21 and 42, so S0 is entry 1, S20 entry 22 and S44 entry 47; S7 is
// "Moonlight 7", the others "Song <n>"). Odd songs are "Folk", even ones `evenCategory`.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza::test {

struct HallFixture : ::testing::Test {
  TempDir dir;
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  std::map<std::string, std::vector<MusicInfoPtr>> lists;
  std::vector<MusicInfoPtr> catalogue;

  explicit HallFixture(const std::string& evenCategory) {
    engine::Storage::open(dir.path());
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    HallServices::Reset();
    for (int i = 0; i < 45; ++i) {
      if (lists["All"].size() % 21 == 0) lists["All"].push_back(nullptr);
      auto m = std::make_shared<MusicInfo>();
      m->musicId = fmt::format("S{}", i);
      m->musicName = fmt::format("{} {}", i == 7 ? "Moonlight" : "Song", i);
      m->singerName = "Anon";
      m->ex_state = i % 2 ? "Folk" : evenCategory;
      lists["All"].push_back(m);
      lists[m->ex_state].push_back(m);
      catalogue.push_back(m);
    }
    RegisterMusicHallScene(eng);
    eng.register_scene("LoadingGame", [](engine::Scene& s) { s.create("Loading"); });
  }
  ~HallFixture() override {
    HallServices::Reset();
    MusicUIItem::LoadedClips.clear();
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    engine::Storage::close();
  }
  // Loads the hall with this fixture's lists and runs its first frame.
  void OpenHall() {
    eng.load_scene_now("MusicHall");
    eng.find_component<MusicList>()->infoLists = &lists;
    eng.find_component<SearchList>()->catalogue = catalogue;
    eng.step();
  }
};

}  // namespace cadenza::test
