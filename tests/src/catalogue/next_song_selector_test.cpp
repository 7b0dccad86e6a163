#include "src/catalogue/next_song_selector.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/src/catalogue/catalogue_fixture.hpp"

namespace cadenza {
namespace {

class NextSongTest : public test::CatalogueTest {
 protected:
  NextSongSelector Selector(unsigned seed = 7) { return NextSongSelector({"A0001", "A0002", "A0003", "A0004"}, &secure, seed); }
  // Progress values; -2 = absent.
  void Progress(std::vector<int> values) {
    const char* ids[] = {"A0001", "A0002", "A0003", "A0004"};
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] != -2) secure.set_int(ids[i], values[i]);
  }
};

struct NextCase {
  std::vector<int> progress;  // per song; -2 = never opened (absent)
  std::string current;
  bool stillLocked;
  std::string expected;
};

TEST_F(NextSongTest, FirstQualifyingSongAfterTheCurrentOneWrappingRound) {
  const NextCase cases[] = {
      {{-2, -2, -2, -2}, "A0001", false, "A0002"},  // next song, never opened
      {{50, 0, 40, 10}, "A0001", false, "A0002"},   // opened but unscored counts
      {{50, 0, 40, 10}, "A0001", true, "AllSongsComplete"},
      {{50, 20, 0, 10}, "A0003", false, "A0003"},   // the current song comes last
      {{50, 20, -2, 10}, "A0004", true, "A0003"},   // wraps round
      {{0, 20, 30, 10}, "ZZ999", false, "A0001"},   // unknown id starts at the first song
      {{5, 20, 30, -2}, "ZZ999", true, "A0004"},
  };
  for (const NextCase& c : cases) {
    prefs->delete_all();
    Progress(c.progress);
    EXPECT_EQ(Selector().GetNextSong(c.current, c.stillLocked), c.expected)
        << "current " << c.current << " stillLocked " << c.stillLocked;
  }
}

TEST_F(NextSongTest, EverySongScoredGivesARandomSongOfTheList) {
  Progress({10, 20, 30, 40});
  std::set<std::string> seen;
  for (unsigned seed = 0; seed < 40; ++seed) seen.insert(Selector(seed).GetNextSong("A0004", false));
  EXPECT_EQ(seen, (std::set<std::string>{"A0001", "A0002", "A0003", "A0004"}));
  EXPECT_EQ(NextSongSelector({}, &secure).GetNextSong("A0001", false), "");
  EXPECT_EQ(NextSongSelector({}, &secure).GetNextSong("A0001", true), "AllSongsComplete");
}

TEST_F(NextSongTest, ShuffledListHoldsEveryIdAndTheFirstAlwaysEndsLast) {
  std::set<std::string> firsts;
  for (unsigned seed = 0; seed < 30; ++seed) {
    auto list = Selector(seed).RandomSongList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back(), "A0001");
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), 4u);
    firsts.insert(list.front());
  }
  EXPECT_GT(firsts.size(), 1u);  // it does shuffle
}

TEST_F(NextSongTest, ShuffledOrdersOfTheOthersAreEquallyLikely) {
  // 60,000 lists from one seed: each of the 6 orders of A0002..A0004 is expected 10,000 times
  // (standard deviation about 91). A biased shuffle, such as swapping with any position, gives
  // some orders 11,111 times.
  NextSongSelector selector = Selector(11);
  std::map<std::vector<std::string>, int> counts;
  for (int i = 0; i < 60000; ++i) ++counts[selector.RandomSongList()];
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, n] : counts) {
    EXPECT_EQ(order.back(), "A0001");
    EXPECT_NEAR(n, 10000, 450) << order[0] << "," << order[1] << "," << order[2];
  }
}

}  // namespace
}  // namespace cadenza
