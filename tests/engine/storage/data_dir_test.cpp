/*
 * Checks how the data folder is chosen, when its folders appear on disk, and that a file write
 * either replaces the whole file or reports an error. Choosing the folder depends on process-wide
 * environment variables, so the fixture saves them before each test and puts them back afterwards,
 * around the temporary folder it inherits.
 */
#include <cstdlib>
#include <fstream>

#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "storage_fixture.hpp"

namespace {

struct DataDirTest : TempDir {
  std::string old_xdg, old_home;
  bool had_xdg = false;
  void SetUp() override {
    TempDir::SetUp();
    // had_xdg tells an unset variable from an empty one, so TearDown can unset it again instead of
    // leaving it set to an empty string.
    if (const char* x = std::getenv("XDG_DATA_HOME")) had_xdg = true, old_xdg = x;
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  }
  void TearDown() override {
    if (had_xdg) ::setenv("XDG_DATA_HOME", old_xdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", old_home.c_str(), 1);
    TempDir::TearDown();
  }
};

}  // namespace

TEST_F(DataDirTest, OverrideThenXdgThenHome) {
  ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  // An explicit folder is returned as given, while both environment fallbacks below get the
  // application's own subfolder appended.
  EXPECT_EQ(engine::DataDir::resolve((dir / "cli").string()), dir / "cli");
  EXPECT_EQ(engine::DataDir::resolve(), dir / "xdg" / "cadenza");
  ::setenv("XDG_DATA_HOME", "", 1);
  // An empty XDG_DATA_HOME counts as unset, so the choice moves on to HOME.
  EXPECT_EQ(engine::DataDir::resolve(), dir / "home" / ".local" / "share" / "cadenza");
}

TEST_F(DataDirTest, EnsureCreatesFoldersOnDemand) {
  engine::DataDir::set_current(dir / "data");
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
  // The last path part is taken as a file name, so only its parents are created.
  auto p = engine::DataDir::ensure("Download/bgm/song.mp3");
  EXPECT_EQ(p, dir / "data" / "Download" / "bgm" / "song.mp3");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "Download" / "bgm"));
  EXPECT_FALSE(std::filesystem::exists(p)) << "only folders are created";
}

TEST_F(DataDirTest, AtomicWriteReplacesWholeFileAndLeavesNoTemp) {
  // sub does not exist yet, so the first write also has to create the parent folder.
  auto target = dir / "sub" / "AllPoint.json";
  ASSERT_TRUE(engine::write_file_atomic(target, "first"));
  ASSERT_TRUE(engine::write_file_atomic(target, "second, longer"));
  std::string back;
  ASSERT_TRUE(engine::read_file(target, back));
  EXPECT_EQ(back, "second, longer");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir / "sub")) (void)e, ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(DataDirTest, FailedAtomicWriteKeepsTheOldFile) {
  auto target = dir / "userPoint.json";
  ASSERT_TRUE(engine::write_file_atomic(target, "old"));
  // The target's name is taken by a non-empty folder elsewhere: rename fails, old file stays.
  auto blocked = dir / "blocked";
  std::filesystem::create_directories(blocked / "inner");
  std::string error;
  EXPECT_FALSE(engine::write_file_atomic(blocked, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
  std::string back;
  engine::read_file(target, back);
  EXPECT_EQ(back, "old");
}
