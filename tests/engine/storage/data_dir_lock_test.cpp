// The data folder lock on real files: one holder at a time, the refusal names the holder, and an
// unusable folder is refused with its cause.
#include "engine/storage/data_dir_lock.hpp"

#include <unistd.h>

#include <fstream>
#include <string>

#include "storage_fixture.hpp"

namespace {

using engine::DataDirLock;

struct DataDirLockTest : TempDir {};

// Both holders live in this one process, so the lock has to exclude a second acquire even from the
// process that already holds it. That is also why the expected holder pid is getpid().
TEST_F(DataDirLockTest, SecondHolderIsRefusedWithTheFirstOnesPidUntilItLetsGo) {
  DataDirLock::Refusal why;
  DataDirLock first = DataDirLock::acquire(dir / "data", &why);
  ASSERT_TRUE(first.held()) << why.message;
  {
    DataDirLock::Refusal refused;
    DataDirLock second = DataDirLock::acquire(dir / "data", &refused);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(refused.failure, DataDirLock::Failure::Held);
    EXPECT_EQ(refused.holder, getpid());
    EXPECT_NE(refused.message.find("in use by process " + std::to_string(getpid())), std::string::npos)
        << refused.message;
  }
  // Assigning an empty lock must let go of the folder first was holding, otherwise the acquire on
  // the next line would be refused.
  first = DataDirLock{};
  DataDirLock third = DataDirLock::acquire(dir / "data", &why);
  EXPECT_TRUE(third.held()) << why.message;
}

TEST_F(DataDirLockTest, MovingTheLockKeepsItHeld) {
  DataDirLock moved;
  {
    DataDirLock inner = DataDirLock::acquire(dir, nullptr);
    // inner is destroyed at the closing brace, so its destructor must not release what moved now
    // owns.
    moved = std::move(inner);
  }
  ASSERT_TRUE(moved.held());
  DataDirLock::Refusal refused;
  EXPECT_FALSE(DataDirLock::acquire(dir, &refused).held());
  EXPECT_EQ(refused.failure, DataDirLock::Failure::Held);
}

TEST_F(DataDirLockTest, AFileOrAPathUnderAFileIsUnusable) {
  std::ofstream(dir / "plain") << "not a folder";
  // The first path is itself a file; the second cannot be created because its parent is a file.
  // Both must report Unusable, not Held.
  for (const auto& path : {dir / "plain", dir / "plain" / "below"}) {
    DataDirLock::Refusal refused;
    EXPECT_FALSE(DataDirLock::acquire(path, &refused).held()) << path;
    EXPECT_EQ(refused.failure, DataDirLock::Failure::Unusable) << path;
    EXPECT_NE(refused.message.find("not usable"), std::string::npos) << refused.message;
  }
}

}  // namespace
