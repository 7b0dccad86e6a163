// Killing the game at any moment of a results screen never corrupts stored progress: a child
// process plays the journey on one data folder and is killed (SIGKILL) inside the booking
// transaction or a number of frames into the results screen; after each kill the stores open
// and the booked totals equal the per-song bests and stars. The real game then starts on the
// same folder and plays on.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/content_pack.hpp"
#include "engine/storage/storage.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "tests/src/journey/headless_game.hpp"
#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace {

struct ChildRun {
  int status = 0;
  std::string out;
  bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
  bool exited_ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

ChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fd[2];
  EXPECT_EQ(pipe(pipe_fd), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  pid_t pid = 0;
  ChildRun r;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fd[1]);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    close(pipe_fd[0]);
    r.status = -1;
    return r;
  }
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fd[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

// The results lines of a run's output (other lines, if any, are skipped).
std::vector<nlohmann::json> ResultLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("song")) lines.push_back(j);
  }
  return lines;
}

struct KillPoint {
  int screen;         // which results screen of the run (1-based)
  const char* mode;   // "booking" or "frame"
  long frame;         // frames after the screen was loaded ("frame")
};

TEST(KillDuringResults, StoresOpenAndTotalsMatchTheBestsAfterEveryKill) {
  cadenza::test::TempDir dir;
  const std::string data = dir.path().string();
  // Every song of the pack: a killed screen may have booked a song no printed line names.
  std::vector<std::string> songs;
  const auto pack = engine::locate_content_pack();
  ASSERT_TRUE(pack.has_value()) << engine::content_pack_not_found_message();
  for (const auto& e : std::filesystem::directory_iterator(*pack / "web/json")) songs.push_back(e.path().stem().string());
  ASSERT_FALSE(songs.empty());
  // Kill points: inside the booking transaction, the frame before it, the frame of it, and
  // later while the period files, star and coin animations and the award step run.
  const KillPoint points[] = {{1, "booking", 0}, {1, "frame", 0},  {1, "frame", 1},  {2, "booking", 0},
                              {1, "frame", 2},   {1, "frame", 12}, {2, "frame", 40}, {1, "booking", 0},
                              {1, "frame", 150}};
  int booked = 0;  // results screens reported before a kill, over all runs
  for (const KillPoint& p : points) {
    SCOPED_TRACE(::testing::Message() << "screen " << p.screen << " " << p.mode << " " << p.frame);
    // What a booking writes: a kill inside the booking leaves the screen's writes out, all of them.
    long long playsBefore = 0, totalBefore = 0;
    if (p.screen == 1) {
      engine::Storage::open(dir.path());
      playsBefore = engine::Storage::prefs().get_int("3SongsPerDay", 0);
      totalBefore = engine::Storage::secure().get_int("totalPoint", 0);
      engine::Storage::close();
    }
    ChildRun r = RunChild({CADENZA_KILL_HELPER, data, std::to_string(p.screen), p.mode, std::to_string(p.frame)});
    ASSERT_TRUE(r.killed()) << "the kill point was not reached; status " << r.status;
    booked += static_cast<int>(ResultLines(r.out).size());

    engine::Storage::open(dir.path());
    EXPECT_TRUE(engine::Storage::prefs().has_key("music_list")) << "the stores opened with their contents";
    const cadenza::test::StoredTotals t = cadenza::test::ReadTotals(songs);
    EXPECT_EQ(t.totalPoint, t.sumOfBests);
    EXPECT_EQ(t.starNum, t.sumOfStars);
    if (p.screen == 1 && std::string(p.mode) == "booking") {
      EXPECT_EQ(engine::Storage::prefs().get_int("3SongsPerDay", 0), playsBefore);
      EXPECT_EQ(t.totalPoint, totalBefore);
    }
    // The period files are whole (written atomically) when they are there.
    cadenza::RankingDataManager ranking(dir.path());
    for (const char* type : {"weekscore", "monthscore"}) {
      if (ranking.HasScore(type)) {
        EXPECT_TRUE(ranking.ReadScore(type).has_value()) << type;
      }
    }
    engine::Storage::close();
  }
  EXPECT_GT(booked, 0) << "some kills came after a whole results screen";

  // The game starts on the same folder and plays a song to its results.
  ChildRun game = RunChild({CADENZA_GAME, "--headless", "--autoplay", "--songs", "1", "--data-dir", data});
  ASSERT_TRUE(game.exited_ok()) << "status " << game.status;
  const auto lines = ResultLines(game.out);
  ASSERT_EQ(lines.size(), 1u) << game.out;
  engine::Storage::open(dir.path());
  const cadenza::test::StoredTotals t = cadenza::test::ReadTotals(songs);
  EXPECT_EQ(t.totalPoint, t.sumOfBests);
  EXPECT_EQ(t.starNum, t.sumOfStars);
  EXPECT_EQ(lines[0]["star_total"].get<long long>(), t.starNum);
  EXPECT_GE(lines[0]["best"].get<long long>(), lines[0]["score"].get<long long>());
  engine::Storage::close();
}

}  // namespace
