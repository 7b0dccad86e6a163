// Behaviour of the boards through the real server process, on each store.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "server/redis_client.hpp"
#include "tests/server/board_fixture.hpp"

namespace cadenza::test {
namespace {

using namespace std::chrono;
using Seconds = std::chrono::sys_seconds;

// Runs the whole server against the store kind given as the test parameter. Building f does not
// start the server: f.Start() does, so a test can first set the clock or pass its own flags. Later
// clock changes go through f.clock, which is why day and week boundaries can be crossed without
// waiting.
class BoardStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  BoardFixture f{GetParam()};
};

// 23 characters long, so it passes the 16 to 256 length rule and the tests using it reach the
// binding check.
const std::string kKey = "k3y-0f-the-first-player";

TEST_P(BoardStoreTest, AWriteShowsOnAllThreeBoardsAsStored) {
  f.Start();
  // The three point values differ, so a server that mixed up the total, week and month columns
  // would fail below. The spaces and the blocked word in the name exercise the clean-up of the
  // text.
  auto user = MakeUser("dev-0001", 3000, 1000, 2000, "  Nice fuck name ");
  user.set_country("Nowhere");
  user.set_head("NOT-A-SONG");
  ASSERT_EQ(SendUser(f.client(), user).state, 0);

  const auto data = GetBillboard(f.client());
  ASSERT_TRUE(data.has_totalbillboard() && data.has_weekbillboard() && data.has_monthbillboard());
  // One write has to reach all three boards, and each entry carries all three point values, not
  // just those its own board is sorted by.
  for (const auto* board : {&data.totalbillboard(), &data.weekbillboard(), &data.monthbillboard()}) {
    const auto* e = FindUser(*board, "dev-0001");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->totalpoint(), 3000);
    EXPECT_EQ(e->weekpoint(), 1000);
    EXPECT_EQ(e->monthpoint(), 2000);
    EXPECT_EQ(e->username(), "Nice **** name");  // trimmed, blocked word masked
    EXPECT_EQ(e->country(), "Aearth");           // unknown flag key
    EXPECT_EQ(e->head(), "");                    // unknown song id
    EXPECT_EQ(e->datetime(), "2027-03-03");      // the server's stamp, not the client's text
    EXPECT_FALSE(e->isvip());                    // the highlight is not stored
  }
  EXPECT_EQ(data.updatetime(), "2027-03-03 12:00:00");
  pb::BillboardUpdateTime time;
  // The short call for the update time must agree with the time inside the full board data. A
  // client could otherwise compare the two and draw the wrong conclusion about whether its copy is
  // current.
  const auto reply = Call(f.client(), 1, "");
  ASSERT_EQ(reply.state, 0);
  ASSERT_TRUE(time.ParseFromString(reply.payload));
  EXPECT_EQ(time.datetime(), "2027-03-03 12:00:00");
}

TEST_P(BoardStoreTest, BoardsHoldTheBest150InOrderWithThePercentileTable) {
  f.Start();
  // 160 players with total points 10, 20, ... 1600 (week and month the same values).
  for (int i = 1; i <= 160; ++i) {
    // Starting at 1001 keeps the ids the same length. Player i has i * 10 points, so a place on
    // the board translates directly into an id.
    const std::string id = "player-" + std::to_string(1000 + i);
    ASSERT_EQ(SendUser(f.client(), MakeUser(id, i * 10, i * 10, i * 10)).state, 0) << id;
  }
  const auto data = GetBillboard(f.client());
  for (const auto* board : {&data.totalbillboard(), &data.weekbillboard(), &data.monthbillboard()}) {
    // The list is cut at 150 although 160 players exist. Place 0 is player 160 with 1600 points,
    // and place 149 is player 160 - 149 = 11 with 110 points.
    ASSERT_EQ(board->userrecordlist_size(), 150);
    EXPECT_EQ(board->userrecordlist(0).userid(), "player-1160");
    EXPECT_EQ(board->userrecordlist(149).userid(), "player-1011");
    // Points at 10 %, 20 %, ... of the 160 players, best first: rank min(159, 160 * p / 100).
    ASSERT_EQ(board->rangelist_size(), 10);
    // For 10 % the rank is 16 and the value (160 - 16) * 10 = 1440. For 100 % the rank would be
    // 160, one past the last player, so it is held at 159, which gives 10 points. That rank lies
    // beyond the 150 listed entries: the table is computed from all 160 players.
    for (int step = 0; step < 10; ++step) {
      const int percent = 10 * (step + 1);
      const int rank = std::min(159, 160 * percent / 100);
      EXPECT_EQ(board->rangelist(step).percent(), percent);
      EXPECT_EQ(board->rangelist(step).point(), (160 - rank) * 10) << "at " << percent << " %";
    }
  }
  // A later write of a player replaces its entry; the table follows.
  f.clock.Advance(seconds(60));
  // The minute added above lets this player write a second time under the default interval. 99999
  // / 2 is integer division, 49999, which beats 1600 and takes the player from last to first on
  // the total board. The 5 week points leave it last on the week board.
  ASSERT_EQ(SendUser(f.client(), MakeUser("player-1001", 99999 / 2, 5, 5)).state, 0);
  const auto after = GetBillboard(f.client());
  EXPECT_EQ(after.totalbillboard().userrecordlist(0).userid(), "player-1001");
  // The new leader pushes the others down one place, so index 149 now holds player 160 - 148 = 12.
  // The week order has not changed and still ends with player 11.
  EXPECT_EQ(after.totalbillboard().userrecordlist(149).userid(), "player-1012");
  EXPECT_EQ(after.weekbillboard().userrecordlist(149).userid(), "player-1011");
  // Rank 16 now holds the player who was at rank 15: (160 - 15) * 10 = 1450.
  EXPECT_EQ(after.totalbillboard().rangelist(0).point(), 1450);
}

TEST_P(BoardStoreTest, TheFirstKeyBindsTheUserIdAndOnlyItMayWriteAgain) {
  // An interval of 0 lets the same id write again at once, so a refusal in this test comes from
  // the key and not from the rate limit.
  f.Start({{"--user-interval-sec", "0"}});
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0002", 100, 10, 10), kKey).state, 0);

  // This key has 21 characters and passes the format check, so the reply is about the mismatch.
  // The missing key and the 5-character key below get messages of their own.
  const auto other = SendUser(f.client(), MakeUser("dev-0002", 9000, 10, 10), "someone-elses-key-123");
  EXPECT_EQ(other.state, 1);
  EXPECT_EQ(other.payload, "X-Board-Key does not match the key bound to this user id");
  const auto none = SendUser(f.client(), MakeUser("dev-0002", 9000, 10, 10));
  EXPECT_EQ(none.state, 1);
  EXPECT_EQ(none.payload, "this user id is bound to a board key: send it in X-Board-Key");
  const auto bad = SendUser(f.client(), MakeUser("dev-0002", 9000, 10, 10), "short");
  EXPECT_EQ(bad.payload, "X-Board-Key must be 16 to 256 printable characters");
  // The refused writes carried 9000 points. Reading 100 back shows that a refusal leaves the
  // stored entry alone.
  EXPECT_EQ(FindUser(GetBillboard(f.client()).totalbillboard(), "dev-0002")->totalpoint(), 100);

  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0002", 200, 20, 20), kKey).state, 0);
  EXPECT_EQ(FindUser(GetBillboard(f.client()).totalbillboard(), "dev-0002")->totalpoint(), 200);
  // An id written without a key stays open to writes without one.
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0003", 50, 5, 5)).state, 0);
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0003", 60, 5, 5)).state, 0);
}

TEST_P(BoardStoreTest, OneWritePerUserPerMinuteAndRefusedWritesDoNotCount) {
  f.Start();
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0004", 100, 10, 10), kKey).state, 0);
  // The default interval is 60 seconds: at 59 the write is refused, and at exactly 60 it is
  // accepted.
  f.clock.Advance(seconds(59));
  const auto early = SendUser(f.client(), MakeUser("dev-0004", 150, 10, 10), kKey);
  EXPECT_EQ(early.state, 1);
  EXPECT_EQ(early.payload, "rate limited");
  f.clock.Advance(seconds(1));
  // A write with the wrong key is refused without using up the owner's next write.
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0004", 150, 10, 10), "wrong-key-wrong-key").state, 1);
  // The interval counts from the last accepted write. Had the refusal at 59 seconds or the wrong
  // key at 60 restarted it, this write would be rate limited.
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0004", 150, 10, 10), kKey).state, 0);
  EXPECT_EQ(FindUser(GetBillboard(f.client()).totalbillboard(), "dev-0004")->totalpoint(), 150);
}

TEST_P(BoardStoreTest, TheWeekBoardStartsEmptyOnMondayAndTheOldWeekStaysExportable) {
  // Sunday 7 March 2027, 23:59:50: the last seconds of 2027-W09.
  f.clock.Set(sys_days{year{2027} / 3 / 7} + hours(23) + minutes(59) + seconds(50));
  f.Start();
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0005", 300, 100, 200)).state, 0);
  ASSERT_NE(FindUser(GetBillboard(f.client()).weekbillboard(), "dev-0005"), nullptr);

  f.clock.Advance(seconds(15));  // Monday 00:00:05, 2027-W10
  const auto monday = GetBillboard(f.client());
  EXPECT_EQ(monday.weekbillboard().userrecordlist_size(), 0);
  EXPECT_EQ(monday.weekbillboard().rangelist_size(), 0);
  // The total board keeps the player across the change of week, but the 100 week points belong to
  // W09 and must read as 0 in W10. The month points stay because both days are in March.
  const auto* all = FindUser(monday.totalbillboard(), "dev-0005");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->weekpoint(), 0) << "last week's points are not this week's";
  EXPECT_EQ(all->monthpoint(), 200);
  ASSERT_NE(FindUser(monday.monthbillboard(), "dev-0005"), nullptr);

  // The player's first write of the new week does not take its entry off the old week.
  f.clock.Advance(seconds(60));
  // The extra minute satisfies the write interval. The new week value of 10 must be stored beside
  // the 100 of the old week, not over it.
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0005", 310, 10, 210)).state, 0);
  EXPECT_EQ(FindUser(GetBillboard(f.client()).weekbillboard(), "dev-0005")->weekpoint(), 10);
  const auto out = f.dir / "week9.bytes";
  f.server().Kill();  // the embedded store has one owner at a time
  ASSERT_EQ(f.server().RunCommand({"export", "--out", out.string(), "--week", "2027-W09"}), 0);
  pb::BillboardData old;
  ASSERT_TRUE(old.ParseFromString(TempDir::read(out)));
  const auto* e = FindUser(old.weekbillboard(), "dev-0005");
  ASSERT_NE(e, nullptr);
  // 100 is the value the old week closed with. A 10 here would mean that Monday's write had
  // reached into W09.
  EXPECT_EQ(e->weekpoint(), 100);
}

TEST_P(BoardStoreTest, TheMonthBoardStartsEmptyOnTheFirst) {
  f.clock.Set(sys_days{year{2027} / 3 / 31} + hours(23) + minutes(59) + seconds(59));
  f.Start();
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0006", 300, 100, 200)).state, 0);
  // One second lands exactly on midnight, which already belongs to April. The week runs on, so the
  // player stays on the week board, with month points read as 0.
  f.clock.Advance(seconds(1));  // Thursday 1 April: same week, new month
  const auto april = GetBillboard(f.client());
  EXPECT_EQ(april.monthbillboard().userrecordlist_size(), 0);
  ASSERT_NE(FindUser(april.weekbillboard(), "dev-0006"), nullptr);
  EXPECT_EQ(FindUser(april.weekbillboard(), "dev-0006")->monthpoint(), 0);
}

TEST_P(BoardStoreTest, PastPeriodsAreKeptForTheKeepingTimeOnly) {
  f.Start({{"--retention-days", "7"}});
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0007", 300, 100, 200)).state, 0);  // week 2027-W09
  // The keeping time counts from the end of the period, not from the write on 3 March.
  const auto weekGone = sys_days{year{2027} / 3 / 15};                              // 8 March + 7 days
  if (GetParam() != StoreKind::Sqlite) {
    // Redis drops the key itself at that time.
    const std::string key = "board:week:{2027-W09}";
    // In a cluster the key lives on the node that serves its slot. Redis hashes just the part
    // inside the braces, here 2027-W09, so the slot is computed first and the node looked up from
    // it.
    const RedisServer& node = f.redis ? *f.redis : f.cluster->NodeFor(board::RedisRouter::KeySlot(key));
    // Redis expires keys by its own clock, which f.clock does not move. The test therefore
    // compares the absolute expiry time in Unix seconds instead of waiting for the key to vanish.
    EXPECT_EQ(node.Command({"EXPIRETIME", key}).integer, Seconds(weekGone).time_since_epoch().count());
    return;
  }
  // 24 March is past 15 March, so W09 has outlived its seven days, while both writes still fall in
  // the same month.
  f.clock.Set(sys_days{year{2027} / 3 / 24} + hours(12));  // week 2027-W12, same month
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0008", 30, 10, 20)).state, 0);
  f.server().Kill();
  const auto out = f.dir / "old.bytes";
  ASSERT_EQ(f.server().RunCommand({"export", "--out", out.string(), "--week", "2027-W09"}), 0);
  pb::BillboardData old;
  ASSERT_TRUE(old.ParseFromString(TempDir::read(out)));
  EXPECT_EQ(old.weekbillboard().userrecordlist_size(), 0) << "past its keeping time";
  EXPECT_EQ(old.monthbillboard().userrecordlist_size(), 2) << "the month is still current";
}

TEST_P(BoardStoreTest, ExportWritesThePacksFormatAndImportSeedsAStore) {
  f.Start();
  f.server().Kill();
  // The import runs as a separate command on the store, so the server has to be stopped before it.
  ASSERT_EQ(f.server().RunCommand({"import", (PackDir() / "resources" / "billboardData.bytes").string()}), 0);
  const auto out = f.dir / "export.bytes";
  ASSERT_EQ(f.server().RunCommand({"export", "--out", out.string()}), 0);
  pb::BillboardData pack, exported;
  ASSERT_TRUE(pack.ParseFromString(TempDir::read(PackDir() / "resources" / "billboardData.bytes")));
  ASSERT_TRUE(exported.ParseFromString(TempDir::read(out)));
  // The pack's players come back in the same order on each board (ties may swap), with their points.
  using Points = int32_t (pb::UserInfo::*)() const;
  // The member pointer tells the loop which points a board is sorted by, so one body can check the
  // three boards.
  const std::tuple<const pb::BillboardInfo*, const pb::BillboardInfo*, Points> boards[] = {
      {&pack.totalbillboard(), &exported.totalbillboard(), &pb::UserInfo::totalpoint},
      {&pack.weekbillboard(), &exported.weekbillboard(), &pb::UserInfo::weekpoint},
      {&pack.monthbillboard(), &exported.monthbillboard(), &pb::UserInfo::monthpoint}};
  for (const auto& [want, got, points] : boards) {
    // The sizes must match first, because the loop below indexes both lists by the wanted size.
    ASSERT_EQ(got->userrecordlist_size(), want->userrecordlist_size());
    // Points are compared place by place, but ids as sets: two players with equal points may trade
    // places without changing the points at either place.
    std::set<std::string> wantIds, gotIds;
    for (int i = 0; i < want->userrecordlist_size(); ++i) {
      EXPECT_EQ((got->userrecordlist(i).*points)(), (want->userrecordlist(i).*points)()) << i;
      wantIds.insert(want->userrecordlist(i).userid() + "/" + want->userrecordlist(i).username());
      gotIds.insert(got->userrecordlist(i).userid() + "/" + got->userrecordlist(i).username());
    }
    EXPECT_EQ(gotIds, wantIds);
    ASSERT_EQ(got->rangelist_size(), want->rangelist_size());
    for (int i = 0; i < want->rangelist_size(); ++i) EXPECT_EQ(got->rangelist(i).point(), want->rangelist(i).point()) << i;
  }
  // The server serves the imported boards.
  f.server().Start();
  EXPECT_EQ(GetBillboard(f.client()).totalbillboard().userrecordlist_size(), 150);
}

// Each test above runs once per store, and StoreName supplies the suffix that tells the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Stores, BoardStoreTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Redis, StoreKind::Cluster), StoreName);

}  // namespace
}  // namespace cadenza::test
