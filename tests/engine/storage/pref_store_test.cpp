/*
 * Exercises the key-value store on real database files: typed reads with defaults, persistence
 * across reopening, nested batches, checkpointing and recovery from files that cannot be used.
 * Most checks write through one store object and read through a second one, opened later or at the
 * same time, so that they see what was really committed. The kill test goes further and runs a
 * separate writer process, reads its acknowledgements through a pipe, kills it and compares the
 * reopened store with the last number acknowledged.
 */
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "storage_fixture.hpp"

using engine::PrefStore;

namespace {
using PrefStoreTest = TempDir;

// Kills and reaps the child however the test leaves its scope, so a failed assertion never
// leaves a writer running.
struct ChildGuard {
  // Stays at -1 while there is no child. kill_now must not pass such a value on, because kill()
  // with 0 or -1 signals a whole group of processes instead of one.
  pid_t pid = -1;
  // Filled in by waitpid, so it is meaningful only after kill_now has reaped the child.
  int status = 0;
  void kill_now() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // Makes a second call do nothing: the destructor also runs after an explicit kill_now, when
    // the pid may already belong to another process.
    pid = -1;
  }
  ~ChildGuard() { kill_now(); }
};
}  // namespace

TEST_F(PrefStoreTest, AbsentKeysReadTheCallersDefault) {
  auto s = PrefStore::open(dir / "prefs.db");
  EXPECT_EQ(s->get_string("SelectedMusic", "none"), "none");
  EXPECT_EQ(s->get_int("3SongsPerDay", 42), 42);
  EXPECT_TRUE(s->get_bool("isVibration", true));
  // The same absent key is read with both defaults, so a fixed answer could not pass.
  EXPECT_FALSE(s->get_bool("isVibration", false));
  EXPECT_FALSE(s->has_key("SelectedMusic"));
}

TEST_F(PrefStoreTest, ValuesRoundTripAcrossReopen) {
  {
    // The inner scope closes this store before the next one opens the same file.
    auto s = PrefStore::open(dir / "prefs.db");
    EXPECT_TRUE(s->set_string("SelectedMusic", "song 7 — é"));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so the
    // literal with a minus sign would have a wider type.
    EXPECT_TRUE(s->set_int("date_last_uploaded", -2147483647 - 1));
    EXPECT_TRUE(s->set_int("max", 2147483647));
    EXPECT_TRUE(s->set_string("empty", ""));
    EXPECT_TRUE(s->set_bool("isEffect", false));
  }
  auto s = PrefStore::open(dir / "prefs.db");
  EXPECT_EQ(s->get_string("SelectedMusic", "x"), "song 7 — é");
  EXPECT_EQ(s->get_int("date_last_uploaded", 0), -2147483647 - 1);
  EXPECT_EQ(s->get_int("max", 0), 2147483647);
  // An empty string is a stored value, not a missing one: the key exists and the default is not
  // used.
  EXPECT_TRUE(s->has_key("empty"));
  EXPECT_EQ(s->get_string("empty", "default"), "");
  EXPECT_FALSE(s->get_bool("isEffect", true));
}

TEST_F(PrefStoreTest, BoolIsStoredAsOneOrZeroAndAnyNonZeroIntReadsTrue) {
  auto s = PrefStore::open(dir / "prefs.db");
  s->set_bool("a", true);
  s->set_bool("b", false);
  EXPECT_EQ(s->get_int("a", -1), 1);
  EXPECT_EQ(s->get_int("b", -1), 0);
  s->set_int("c", 5);
  EXPECT_TRUE(s->get_bool("c", false));
}

TEST_F(PrefStoreTest, WrongTypeReadsDefaultAndOverwriteChangesType) {
  auto s = PrefStore::open(dir / "prefs.db");
  s->set_string("k", "12");
  EXPECT_EQ(s->get_int("k", -1), -1) << "a text is not an integer, even when it looks like one";
  // The stored text also fails as a bool, so the caller's true comes back.
  EXPECT_TRUE(s->get_bool("k", true));
  s->set_int("k", 3);
  // A key holds one value of one type. Writing the integer replaced the text, so reading a string
  // now gives the default.
  EXPECT_EQ(s->get_string("k", "d"), "d");
  EXPECT_EQ(s->get_int("k", -1), 3);
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAll) {
  auto s = PrefStore::open(dir / "prefs.db");
  s->set_int("a", 1);
  s->set_int("b", 2);
  s->delete_key("a");
  // Deleting an absent key must be harmless and leave b alone.
  s->delete_key("never-there");
  EXPECT_FALSE(s->has_key("a"));
  EXPECT_EQ(s->get_int("a", 9), 9);
  EXPECT_TRUE(s->has_key("b"));
  s->delete_all();
  EXPECT_FALSE(s->has_key("b"));
}

TEST_F(PrefStoreTest, BatchCommitsItsWritesTogether) {
  {
    auto s = PrefStore::open(dir / "prefs.db");
    auto other = PrefStore::open(dir / "prefs.db");  // a second connection sees only commits
    {
      PrefStore::Batch outer(*s);
      s->set_int("coinNum", 10);
      {
        // Batches nest. The end of this inner one must not commit anything, which the read through
        // the other connection shows afterwards; only the end of outer publishes both values.
        PrefStore::Batch inner(*s);
        s->set_string("SkinName", "Neon");
      }
      EXPECT_EQ(s->get_int("coinNum", 0), 10) << "visible inside the batch";
      EXPECT_EQ(other->get_int("coinNum", 0), 0) << "not committed before the outer batch ends";
    }
    EXPECT_EQ(other->get_int("coinNum", 0), 10);
    EXPECT_EQ(other->get_string("SkinName", ""), "Neon");
  }
  auto s = PrefStore::open(dir / "prefs.db");
  EXPECT_EQ(s->get_int("coinNum", 0), 10);
}

TEST_F(PrefStoreTest, SaveFoldsTheLogIntoTheDatabaseFile) {
  auto s = PrefStore::open(dir / "prefs.db");
  s->set_string("SkinName", "Classic");
  s->save();
  // After a checkpoint the database file alone holds the value: copy only it and read the copy.
  std::filesystem::copy_file(dir / "prefs.db", dir / "copy.db");
  auto copy = PrefStore::open(dir / "copy.db");
  EXPECT_EQ(copy->get_string("SkinName", ""), "Classic");
}

TEST_F(PrefStoreTest, UnreadableFileIsKeptAsideAndAFreshStoreStarts) {
  {
    std::ofstream f(dir / "prefs.db", std::ios::binary);
    // The readable text at the end is a marker, looked up again in the file that was set aside.
    f << std::string(4096, '\x5a') << "not a database";
  }
  auto s = PrefStore::open(dir / "prefs.db");
  // The bad file was moved out of the way, so the new store lives on disk under the original name
  // and not in memory.
  EXPECT_FALSE(s->in_memory());
  EXPECT_EQ(s->get_int("coinNum", 200), 200);
  EXPECT_TRUE(s->set_int("coinNum", 5));
  EXPECT_EQ(s->get_int("coinNum", 200), 5);
  ASSERT_TRUE(std::filesystem::exists(dir / "prefs.db.corrupt-1")) << "the old bytes are never deleted";
  std::ifstream kept(dir / "prefs.db.corrupt-1", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("not a database"), std::string::npos);
  EXPECT_NE(logged().find("not a readable database"), std::string::npos) << logged();
}

TEST_F(PrefStoreTest, UnopenableLocationFallsBackToMemory) {
  // A folder where the file should be: no database can live there.
  std::filesystem::create_directories(dir / "prefs.db" / "x");
  auto s = PrefStore::open(dir / "prefs.db");
  EXPECT_TRUE(s->in_memory());
  // The fallback store accepts writes as usual, so callers need no special path; in_memory() is
  // how they can tell.
  EXPECT_TRUE(s->set_int("a", 1));
  EXPECT_EQ(s->get_int("a", 0), 1);
}

// The child commits values and reports each one after its setter returned; it is killed with
// SIGKILL at an arbitrary point. Every reported value must be there after reopening.
TEST_F(PrefStoreTest, CommittedWritesSurviveSigkill) {
  for (int round = 0; round < 3; ++round) {
    // Each round gets its own folder and therefore its own database and secret, so keys from an
    // earlier round cannot satisfy the checks.
    std::filesystem::path d = dir / ("round" + std::to_string(round));
    std::filesystem::create_directories(d);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child turns its standard output into the pipe and becomes the writer program. If execl
    // fails, _exit ends the child without running the exit handlers copied from the test process.
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(PREFS_WRITER, PREFS_WRITER, d.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Takes charge of the child before any later assertion can return. The parent then closes its
    // copy of the write end; while that stayed open, read would block forever after the writer's
    // death instead of returning 0.
    ChildGuard child{pid};
    ::close(out[1]);
    // Kill after a different number of acknowledged writes each round, mid-stream.
    const long kill_after = 40 + round * 97;
    long last_acked = -1;
    // A read can end in the middle of a line or bring several lines. Chunks "12\n1" and "3\n" give
    // 12 first, keep "1" here, and then give 13.
    std::string pending;
    char buf[256];
    // The limits are 40, 137 and 234 for the three rounds. last_acked may pass the limit, because
    // one read can carry many numbers.
    while (last_acked < kill_after) {
      ssize_t n = ::read(out[0], buf, sizeof buf);
      ASSERT_GT(n, 0) << "writer stopped early";
      pending.append(buf, static_cast<std::size_t>(n));
      std::size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        last_acked = std::stol(pending.substr(0, nl));
        pending.erase(0, nl + 1);
      }
    }
    child.kill_now();
    ::close(out[0]);
    // Confirms that the writer was still running and died from a signal, and did not leave through
    // one of its own error returns.
    ASSERT_TRUE(WIFSIGNALED(child.status));

    auto store = PrefStore::open(d / "prefs.db");
    // Loads the secret the child used from the same folder; with another one neither key names nor
    // values would match.
    engine::SecurePrefStore secure(*store, engine::load_pref_secret(d));
    // Mirrors the writer's switch: k3 holds 21, k4 holds "value-4" and k5 holds 15 through the
    // secure store. Keys after last_acked may or may not exist, so they are not checked.
    for (long i = 0; i <= last_acked; ++i) {
      std::string key = fmt::format("k{}", i);
      switch (i % 3) {
        case 0: ASSERT_EQ(store->get_int(key, -1), i * 7) << key; break;
        case 1: ASSERT_EQ(store->get_string(key, ""), "value-" + std::to_string(i)) << key; break;
        default: ASSERT_EQ(secure.get_int(key, -1), i * 3) << key; break;
      }
    }
    EXPECT_EQ(logged().find("integrity"), std::string::npos) << logged();
  }
}

// Both ways of matching keys and rows: more keys asked than rows stored, and fewer.
TEST_F(PrefStoreTest, ManyKeysAtOnceAnswerAsSingleReadsDo) {
  auto store = PrefStore::open(dir / "prefs.db");
  for (int i = 0; i < 6; ++i) store->set_int("n" + std::to_string(i), i * 10);
  store->set_string("t", "text");
  store->set_bool("b", true);
  // The store holds eight rows: n0 to n5, t and b. The first list asks for twelve keys and the
  // second for four; both repeat a key and include a missing one.
  const std::vector<std::vector<std::string>> asks = {
      {"n0", "t", "missing", "n0", "b", "n5", "x1", "x2", "x3", "x4", "x5", "x6"},  // more keys than rows
      {"n3", "t", "missing", "n3"},                                                // fewer
  };
  for (const auto& keys : asks) {
    const auto got = store->get_many(keys);
    ASSERT_EQ(got.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string& k = keys[i];
      // Answers come back in the order of the keys asked, with an empty optional for an absent
      // key.
      ASSERT_EQ(got[i].has_value(), store->has_key(k)) << k;
      if (!got[i]) continue;
      EXPECT_EQ(got[i]->as_int(-7), store->get_int(k, -7)) << k;
      EXPECT_EQ(got[i]->as_bool(false), store->get_bool(k, false)) << k;
      // get_string returns its default for an integer row, so the expected text there is empty,
      // whatever the row holds.
      EXPECT_EQ(got[i]->is_integer ? std::string() : got[i]->text, store->get_string(k, "")) << k;
    }
  }
  EXPECT_TRUE(store->get_many({}).empty());
}
