// The data folder as the game binary uses it, run as real processes: one holder at a time, a
// refused instance leaves the folder as it was, an unusable folder is an error, and tool runs
// keep off the player's own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/data_dir_lock.hpp"
#include "engine/storage/pref_store.hpp"
#include "tests/support/run_cadenza.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
 protected:
  test::TempDir data;
};

TEST_F(DataFolder, ASecondInstanceIsRefusedAtOnceNamingTheHolderAndChangesNothing) {
  // This process is the first instance: it holds the folder with the game's own lock and keeps
  // writing its preferences while the second one tries.
  engine::DataDirLock::Refusal why;
  engine::DataDirLock held = engine::DataDirLock::acquire(data.path(), &why);
  ASSERT_TRUE(held.held()) << why.message;
  auto prefs = engine::PrefStore::open(data / "prefs.db");
  prefs->set_int("coinNum", 698);
  const std::string pid = std::to_string(getpid());

  const char* second[] = {
      "--headless --frames 600",
      "--headless --autoplay --songs 1",
      "play --song EN108 --headless --autoplay",
      "settings set music_volume 5",
  };
  for (const char* args : second) {
    auto r = test::run_cadenza(std::string(args) + " --data-dir " + data.path().string());
    EXPECT_NE(r.status, 0) << args;
    EXPECT_NE(r.err.find("in use by process " + pid), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
  prefs->set_int("coinNum", prefs->get_int("coinNum", 0) + 1);
  EXPECT_EQ(prefs->get_int("coinNum", 0), 699) << "the first instance goes on undisturbed";
  EXPECT_FALSE(prefs->has_key("music_volume")) << "the refused settings command wrote nothing";
}

TEST_F(DataFolder, RunsOneAfterTheOtherEachGetTheFolder) {
  const std::string dd = " --data-dir " + data.path().string();
  for (int i = 0; i < 2; ++i) {
    auto r = test::run_cadenza("--headless --frames 3" + dd);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  engine::DataDirLock after = engine::DataDirLock::acquire(data.path(), nullptr);
  EXPECT_TRUE(after.held()) << "an ended run leaves no lock behind";
}

TEST_F(DataFolder, AnUnusableFolderIsAnErrorWithItsCause) {
  const fs::path file = data.write("plain-file", "x");
  for (const fs::path& dir : {file, file / "below"}) {
    auto r = test::run_cadenza("--headless --frames 3 --data-dir " + dir.string());
    EXPECT_NE(r.status, 0) << dir;
    EXPECT_NE(r.err.find("is not usable"), std::string::npos) << r.err;
  }
}

TEST_F(DataFolder, AutoplayWithoutADataFolderLeavesThePlayersFolderAlone) {
  // The player's folder is XDG_DATA_HOME/cadenza for the child processes.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", (data / "xdg").c_str(), 1);
  auto play = test::run_cadenza("play --song EN108 --headless --autoplay");
  auto journey = test::run_cadenza("--headless --autoplay --songs 1");
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(journey.status, 0) << journey.err;
  EXPECT_NE(play.out.find("\"passed\":true"), std::string::npos) << play.out;
  EXPECT_FALSE(fs::exists(data / "xdg" / "cadenza")) << "the bot played on the player's folder";
}

}  // namespace
}  // namespace cadenza
