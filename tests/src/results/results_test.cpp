// The results screen's booking and sequence on a built "Settlement" screen with real stores in a
// temporary folder; the counting and coin arithmetic; the coin and star totals.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/music/music_info.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/player/player_center.hpp"
#include "src/results/award_manager.hpp"
#include "src/results/results_services.hpp"
#include "src/shell/game_manager.hpp"
#include "src/results/coin_star_counters.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/results/settlement.hpp"
#include "src/results/settlement_scene.hpp"
#include "src/results/timing_panel.hpp"
#include "src/core/player_settings.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// The step depends on what is left. 1234 climbs by hundreds to 800 (9 values counting the 0), by
// tens to 1140 (34 more), then by ones (94 more), 137 in total. With 534 left it still adds a
// hundred, with 434 it does not; with 104 left it still adds ten, with 94 it does not.
TEST(ShowPoints, CountsInHundredsThenTensThenOnes) {
  const auto v = Settlement::ShowPointsValues(1234);
  ASSERT_EQ(v.size(), 137u);
  EXPECT_EQ(v.front(), 0);
  EXPECT_EQ(v[8], 800);
  EXPECT_EQ(v[9], 810);
  EXPECT_EQ(v[42], 1140);
  EXPECT_EQ(v[43], 1141);
  EXPECT_EQ(v.back(), 1234);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1], v[i]);
  // Zero still gives one value, so the label has something to show.
  EXPECT_EQ(Settlement::ShowPointsValues(0), std::vector<int32_t>{0});
  // 0, 100, then tens to 410 (31 values: 91 left), then 91 ones.
  EXPECT_EQ(Settlement::ShowPointsValues(501).size(), 1u + 1u + 31u + 91u);
}

TEST(ShowCoins, ThreesThenOnesEndExactlyAtTheBonusTotal) {
  struct Case {
    int32_t t;
    std::vector<int32_t> steps;
  };
  // 8 leaves 2 after two threes, hence two ones; 9 needs no ones; 0 gives no steps at all.
  const Case cases[] = {{8, {3, 3, 1, 1}}, {9, {3, 3, 3}}, {0, {}}, {1, {1}}, {5, {3, 1, 1}}};
  for (const auto& c : cases) {
    EXPECT_EQ(Settlement::CoinSteps(c.t), c.steps) << c.t;
    int32_t sum = 0;
    // The steps must add up to the total exactly, otherwise the coin label would stop beside the
    // booked amount.
    for (int32_t s : Settlement::CoinSteps(c.t)) sum += s;
    EXPECT_EQ(sum, c.t);
  }
}

// A game in miniature for the results screen: engine, storage in a temporary folder, catalogue and
// player center. eng is declared before audio and web because both are built from it, and after
// clock, which it takes itself.
struct Results : ::testing::Test {
  test::TempDir dir;
  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::TweenManager tweens;
  engine::AudioEngine audio{eng, {}};
  engine::WebClient web{eng.queue()};
  std::unique_ptr<FixedPlayerCatalogue> catalogue;
  std::unique_ptr<PlayerCenter> pc;
  // Not owned. Open points it at the screen just loaded, so a pointer kept from an earlier Open
  // must not be used.
  Settlement* s = nullptr;

  Results() {
    // The singletons outlive a test, so they are dropped before new storage is opened; otherwise
    // coins and stars from the previous test would carry over.
    SoundManager::ResetSingleton();
    CoinStarManager::ResetSingleton();
    GameManager::ResetSingleton();
    engine::DataDir::set_current(dir.path());
    engine::Storage::open(dir.path());
    // Keeps the first-run handling out of the way; the one test about it turns the flag back on.
    engine::Storage::prefs().set_bool("isNewPlayer", false);
    eng.add_system(engine::Phase::Input, input);
    eng.add_system(engine::Phase::Animate, tweens);
    catalogue = std::make_unique<FixedPlayerCatalogue>(std::vector<std::string>{"EN001", "EN002", "EN003"});
    // Needs Storage to be open already, since it gets no stores of its own here.
    pc = std::make_unique<PlayerCenter>(catalogue.get());
    CoinStarManager::Instance()->StartInit();
    RegisterSettlement(eng);
    // Empty scenes, so that leaving the results screen has somewhere to go.
    eng.register_scene("LoadingGame", [](engine::Scene&) {});
    eng.register_scene("MusicHall", [](engine::Scene&) {});
  }
  ~Results() override {
    pc.reset();
    // input and tweens are declared after eng and so are destroyed before it; they have to be
    // taken out first, or the engine would be left holding dead systems.
    eng.remove_system(input);
    eng.remove_system(tweens);
    engine::Storage::close();
  }
  engine::SecurePrefStore& secure() { return engine::Storage::secure(); }
  engine::PrefStore& prefs() { return engine::Storage::prefs(); }

  // A finished song as the play screen hands it over, then the screen's first frame (booking).
  void Open(const std::string& id, bool passed, int32_t points, int32_t stars, int32_t coins = 0,
            const std::string& next = "EN002", const std::function<void(Settlement&)>& before = {}) {
    prefs().set_string("SelectedMusic", id);
    // PointCount and FinishedSong are static, so the values of the previous song are overwritten
    // here. LastHitErrors and LastMaxCombo are not among them: a test that depends on those sets
    // them before calling Open.
    PointCount::LastPoint = points;
    PointCount::LastCoin = coins;
    PointCount::LastPerfectCount = points / 10;
    PointCount::LastGreatCount = 0;
    PointCount::LastMissCount = 0;
    FinishedSong::last = {};
    FinishedSong::last.valid = true;
    FinishedSong::last.musicId = id;
    FinishedSong::last.if_success = passed;
    FinishedSong::last.nextsong = next;
    FinishedSong::last.starcount = stars;
    eng.load_scene_now(Settlement::kScene);
    s = Settlement::Instance;
    ASSERT_NE(s, nullptr);
    // Runs when the screen exists but has not had its first frame, which is the last chance to
    // change what gets booked or shown.
    if (before) before(*s);
    eng.step();
  }
  void RunSequence() {
    // Both conditions are needed, because coins may still be in flight when the sequence itself
    // has ended.
    test::pump_until(eng, [&] { return s->SequenceDone() && s->CoinsStillFlying() == 0; });
  }
};

TEST_F(Results, BetterScoreIsBookedAsBestAndRaisesTheAllTimeTotalByTheDifference) {
  secure().set_int("EN001", 1200);
  pc->SetTotalPoint(5000);
  Open("EN001", true, 1500, 2);
  EXPECT_EQ(secure().get_int("EN001", 0), 1500);
  // The total grows by the improvement, not by the new score: 5000 + (1500 - 1200) = 5300.
  EXPECT_EQ(pc->TotalPoint(), 5300);
  EXPECT_EQ(s->RecordText->text, "新记录");
  EXPECT_EQ(prefs().get_int("3SongsPerDay", 0), 1);
  EXPECT_EQ(s->Outcome().best, 1500);
}

// A record needs a strictly higher score; 1200 against 1200 leaves the total and the label alone.
TEST_F(Results, EqualScoreIsNoNewRecordAndBooksNothing) {
  secure().set_int("EN001", 1200);
  pc->SetTotalPoint(5000);
  Open("EN001", true, 1200, 1);
  EXPECT_EQ(s->RecordText->text, "记录");
  EXPECT_EQ(s->RecordImg->sprite.texture, ResourceSprite("15 结算界面/得分紫框").texture);
  EXPECT_EQ(pc->TotalPoint(), 5000);
}

TEST_F(Results, FailedFirstTryAtZeroIsNoNewRecord) {
  // A stored 0 means opened, so the failed try at 0 compares as equal and not as a first score.
  secure().set_int("EN001", 0);  // opened by the play screen, never scored
  Open("EN001", false, 0, 0);
  EXPECT_EQ(s->RecordText->text, "记录");
  EXPECT_EQ(secure().get_int("EN001", -1), 0);
}

TEST_F(Results, LowerScoreShowsTheRecordFrame) {
  secure().set_int("EN001", 1200);
  Open("EN001", false, 900, 0);
  EXPECT_EQ(s->RecordText->text, "记录");
  EXPECT_EQ(secure().get_int("EN001", 0), 1200);
}

TEST_F(Results, ScoreAboveTheCeilingIsCappedEverywhere) {
  pc->maxPointsDic["EN001"] = 10000;
  Open("EN001", true, 12000, 3);
  // The cap is written back to the played score itself, so whatever reads LastPoint later also
  // sees 10000 and not 12000.
  EXPECT_EQ(PointCount::LastPoint, 10000);
  EXPECT_EQ(secure().get_int("EN001", 0), 10000);
  EXPECT_EQ(pc->TotalPoint(), 10000);
  RunSequence();
  for (int i = 0; i < 90; ++i) eng.step();  // the score count takes about a second
  EXPECT_EQ(s->Points->text, "10000");
}

TEST_F(Results, StarTotalIsTheSumOfBestStarCounts) {
  MusicData("EN001").SetStarNum(2);
  // Seeded to agree with the song's 2 stars. Three stars then add the difference of 1, and the
  // later single star lowers neither the song's best nor the total.
  CoinStarManager::Instance()->SetStarNum(2);
  Open("EN001", true, 100, 3);
  EXPECT_EQ(CoinStarManager::Instance()->StarNum(), 3);
  EXPECT_EQ(MusicData("EN001").StarNum(), 3);
  Open("EN001", true, 100, 1);
  EXPECT_EQ(CoinStarManager::Instance()->StarNum(), 3);
  EXPECT_EQ(MusicData("EN001").StarNum(), 3);
}

TEST_F(Results, PassOffersTheNextSongAndFailOffersARetry) {
  secure().set_int("EN002", 700);  // the offered song's best survives being marked opened
  Open("EN001", true, 100, 1, 0, "EN002");
  EXPECT_EQ(s->status, "胜利");
  EXPECT_EQ(s->nextid, "EN002");
  EXPECT_EQ(prefs().get_string("SelectedMusic"), "EN002");
  // Marking a song as opened must not overwrite a score that is already there.
  EXPECT_EQ(secure().get_int("EN002", -1), 700);
  EXPECT_TRUE(s->NextImage->active_self());

  Open("EN003", false, 50, 0);
  EXPECT_EQ(s->status, "失败");
  // After a failure the song on offer is the one just played, and its 50 points are still booked
  // as its best.
  EXPECT_EQ(s->nextid, "EN003");
  EXPECT_EQ(prefs().get_string("SelectedMusic"), "EN003");
  EXPECT_EQ(secure().get_int("EN003", -1), 50);
  EXPECT_FALSE(s->NextImage->active_self());
}

TEST_F(Results, FirstRunSongPassedClearsFreeReviveAndTheNewPlayerFlag) {
  // Has to come after the fixture's constructor, which switches the flag off.
  prefs().set_bool("isNewPlayer", true);
  prefs().set_int("freerevive", 1);
  // The first-run song is the game manager's (the catalogue sets it; "EN001" before that).
  Open(GameManager::Instance()->NewPlayerMusic(), true, 100, 1);
  EXPECT_EQ(prefs().get_int("freerevive", -1), 0);
  EXPECT_EQ(prefs().get_int("isNewPlayer", -1), 0);
}

TEST_F(Results, ButtonsAreLockedUntilTheAwardStepEndsThenPlayLeaves) {
  Open("EN001", true, 300, 3, 7);
  EXPECT_TRUE(s->if_played_animation);
  s->PlayButton();
  s->ReturnToHall();
  // Gives a wrongly accepted click a frame in which to change the scene; the pointer comparison
  // then shows that the same screen is still up.
  eng.step();
  ASSERT_EQ(Settlement::Instance, s) << "a locked button left the screen";
  RunSequence();
  EXPECT_FALSE(s->if_played_animation);
  s->PlayButton();
  eng.step();
  EXPECT_EQ(eng.scene().name(), "LoadingGame");
}

TEST_F(Results, CoinCountUpAddsAFifthAndTheLabelEndsAtTheNewTotal) {
  // The play screen already added the 7 coins of the song.
  CoinStarManager::Instance()->SetCoinNum(207);
  Open("EN001", true, 300, 0, 7);
  // The label starts from the total before the song, 207 - 7 = 200, then climbs by the 7 coins
  // plus a bonus of a fifth, 7 / 5 = 1 in whole numbers, to 208. The bonus is what gets added to
  // the stored total.
  EXPECT_EQ(s->Coin->text, "200");
  EXPECT_EQ(s->CoinText->text, "+7");
  RunSequence();
  EXPECT_EQ(CoinStarManager::Instance()->CoinNum(), 208);
  EXPECT_EQ(secure().get_int("coinNum", 0), 208);
  EXPECT_EQ(s->Coin->text, "208");
  EXPECT_EQ(s->Outcome().coins_total, 208);
}

TEST_F(Results, AwardCounterRunsOneTwoThreeAndTheWrapOpensTheAwardSong) {
  // With nothing stored the count acts as 1, so three screens leave 2, 3 and then 1 again. The
  // third is the wrap that opens the award song.
  for (int expected : {2, 3, 1}) {
    // No catalogue here: the award song is set by hand before the screen starts.
    Open("EN001", true, 10, 0, 0, "EN002", [&](Settlement& screen) {
      EXPECT_FALSE(secure().has_key("EN003")) << "opened before the wrap";
      screen.awardManager->nextsong = "EN003";
    });
    RunSequence();
    EXPECT_EQ(prefs().get_int("awardCount", 0), expected);
  }
  // 0 is the mark of an opened but unscored song; the default of -1 would mean it was not opened.
  EXPECT_EQ(secure().get_int("EN003", -1), 0);
}

TEST_F(Results, SequenceRunsOncePerScreen) {
  Open("EN001", true, 10, 0);
  // Read after the first frame, before the sequence has been pumped to its end. The equal value at
  // the close shows that neither the second call nor the remaining steps count again.
  const int after_first = prefs().get_int("awardCount", 0);
  s->AfterCheckReview();  // e.g. the review prompt closing
  RunSequence();
  EXPECT_EQ(prefs().get_int("awardCount", 0), after_first);
}

TEST_F(Results, PeriodFilesGainAMissingEntryAndTheirTotalFollowsABetterScore) {
  // The first argument is the period file's text. EN001 is missing from it, so the full 300 goes
  // to the week total, while EN002 is carried over into the written file.
  Settlement::CompareWeekPoints(R"({"EN002": 40})", "EN001", 300);
  EXPECT_EQ(pc->WeekTotalPoint(), 300);
  auto week = RankingDataManager::Instance().ReadScore("weekscore");
  ASSERT_TRUE(week);
  EXPECT_EQ((*week)["EN001"], 300);
  EXPECT_EQ((*week)["EN002"], 40);
  // A lower score than the 300 in the file changes nothing.
  Settlement::CompareWeekPoints(R"({"EN001": 300})", "EN001", 200);
  EXPECT_EQ(pc->WeekTotalPoint(), 300);
  Settlement::CompareMonthPoints(R"({"EN001": 100})", "EN001", 250);
  // Just the gain is added to the month total, which started at 0: 250 - 100 = 150. The file
  // itself takes the new 250.
  EXPECT_EQ(pc->MonthTotalPoint(), 150);
  EXPECT_EQ((*RankingDataManager::Instance().ReadScore("monthscore"))["EN001"], 250);
  // Not an object: nothing booked, the file left as it was.
  Settlement::CompareMonthPoints("[1,2]", "EN001", 999);
  EXPECT_EQ(pc->MonthTotalPoint(), 150);
}

TEST_F(Results, TheRecordIsUploadedOnceThisSongsWeekAndMonthPointsAreBooked) {
  std::vector<std::pair<int32_t, int32_t>> uploads;  // week and month totals at each upload
  // Set before Open, as booking may trigger the upload. The hook is static and refers to the local
  // list, so it has to be cleared before this test ends.
  ResultsServices::hooks.upload = [&] { uploads.emplace_back(pc->WeekTotalPoint(), pc->MonthTotalPoint()); };
  Open("EN001", true, 300, 3);
  // Waiting for the requests in flight as well gives a second upload time to appear before the
  // count of one is checked.
  test::pump_until(eng, [&] { return !uploads.empty() && web.in_flight() == 0; });
  ResultsServices::hooks.upload = {};
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], std::make_pair(300, 300)) << "the song's points are in the uploaded record";
}

TEST_F(Results, DifficultyBadgeFollowsTheLevelAndIgnoresOtherTexts) {
  Open("EN001", true, 10, 0);
  s->SetDifficulty("crazy");
  EXPECT_EQ(s->difficultyText->text, "Crazy");
  EXPECT_EQ(s->difficultyText->color, s->crazyColor);
  // An unknown level leaves text and colour as they were, so the badge still reads "Crazy".
  s->SetDifficulty("expert");
  EXPECT_EQ(s->difficultyText->text, "Crazy");
  s->SetDifficulty("easy");
  EXPECT_EQ(s->difficultyText->color, s->easyColor);
}

TEST_F(Results, CountersShowFreshTotalsFollowChangesAndLapseWithTheirObject) {
  auto& m = *CoinStarManager::Instance();
  EXPECT_EQ(m.CoinNum(), 200);
  EXPECT_EQ(m.StarNum(), 0);
  engine::Node& n = eng.scene().create("counter");
  auto& t = n.add_component<engine::Text>("");
  n.add_component<SetCoinNum>();
  EXPECT_EQ(t.text, "200");
  int calls = 0;
  m.AddCoinCB(&calls, [&] { ++calls; });
  // The same key registered twice yields one call per change, so an object that registers again is
  // not notified double.
  m.AddCoinCB(&calls, [&] { ++calls; });
  m.SetCoinNum(200);  // same value: still written and announced
  EXPECT_EQ(calls, 1);
  m.SetCoinNum(350);
  EXPECT_EQ(t.text, "350");
  EXPECT_EQ(engine::Storage::secure().get_int("coinNum", 0), 350);
  n.destroy();
  // Gives the engine a frame to finish the destruction before the next change is announced.
  eng.step();
  m.SetCoinNum(400);  // the gone counter is skipped
  // One call for each SetCoinNum since registration: 200, 350 and 400.
  EXPECT_EQ(calls, 3);
}

}  // namespace

namespace {

// Builds a hit-error record from milliseconds, where negative means early and positive late.
HitErrors Errors(std::initializer_list<float> ms) {
  HitErrors h;
  for (float v : ms) h.Add(v);
  return h;
}

}  // namespace

TEST_F(Results, TimingPanelShowsTheSongCountsAccuracyMaxComboAndTheHitErrorGraph) {
  // Ten taps summing to 60 give the mean of +6. The squared deviations add up to 5840; divided by
  // 9, not 10, the root is about 25.5, shown as 25. The four exact hits count as neither early nor
  // late, leaving 2 early and 4 late.
  PointCount::LastHitErrors = Errors({-40, -10, 0, 0, 0, 0, 10, 20, 20, 60});
  PointCount::LastMaxCombo = 17;
  Open("EN001", true, 300, 1, 4, "EN002", [](Settlement&) {
    // Replaces the counts that Open derived from the points, so that accuracy is (8 + 1) / 11, or
    // 81.8%.
    PointCount::LastPerfectCount = 8;
    PointCount::LastGreatCount = 2;
    PointCount::LastMissCount = 1;
  });
  ASSERT_NE(s->timing, nullptr);
  EXPECT_EQ(s->playedName->text, "EN001") << "the played song (no catalogue here: its id)";
  EXPECT_EQ(s->timing->MissCount->text, "1");
  EXPECT_EQ(s->timing->Accuracy->text, "81.8%") << "(8 + 2/2) / 11";
  EXPECT_EQ(s->timing->MaxCombo->text, "17");
  EXPECT_EQ(s->CoinText->text, "+4");
  const auto height = [&](float ms) {
    return s->timing->bars[static_cast<std::size_t>(HitErrors::BinOf(ms))]->rect_transform().size_delta().y;
  };
  // Heights are relative to the fullest bin: four taps at 0 fill it, two at 20 give a half and one
  // at -40 a quarter.
  EXPECT_FLOAT_EQ(height(0), s->timing->barsHeight) << "the tallest bin is full height";
  EXPECT_FLOAT_EQ(height(20), s->timing->barsHeight / 2);
  EXPECT_FLOAT_EQ(height(-40), s->timing->barsHeight / 4);
  EXPECT_FLOAT_EQ(height(-100), 2.0f) << "an empty bin keeps a sliver";
  EXPECT_EQ(s->timing->Mean->text, "Mean +6");
  EXPECT_EQ(s->timing->Spread->text, "Spread 25");
  EXPECT_EQ(s->timing->EarlyCount->text, "Early 2");
  EXPECT_EQ(s->timing->LateCount->text, "Late 4");
  EXPECT_TRUE(s->timing->applyButton->active_self());
  EXPECT_EQ(s->timing->applyLabel->text, "Offset (ms) +6");
}

TEST_F(Results, ApplyingThePlaysMeanErrorMovesTheVisualOffsetOnceWithinItsRange) {
  PlayerSettings settings(prefs());
  // Placed near the upper end on purpose: 290 plus the mean of 30 would be 320, which is held at
  // 300.
  ASSERT_EQ(settings.set_visual_offset_ms(290), "");
  PointCount::LastHitErrors = Errors({30, 28, 32, 30, 31, 29, 30, 30});  // late by 30 ms
  Open("EN001", true, 100, 1);
  s->timing->ApplyOffset();
  EXPECT_EQ(settings.visual_offset_ms(), 300) << "kept within the range";
  EXPECT_EQ(s->timing->applyLabel->text, "Visual offset (ms) +300");
  // Moves the setting away from 300, so that a second application would be visible as 30 and not
  // be hidden by the limit.
  ASSERT_EQ(settings.set_visual_offset_ms(0), "");
  s->timing->ApplyOffset();
  EXPECT_EQ(settings.visual_offset_ms(), 0) << "one play's error is applied once";

  // The mean is again 30, but three taps are too few for the button to be offered; the eight above
  // were enough to apply.
  PointCount::LastHitErrors = Errors({30, 30, 30});  // too few taps to say
  Open("EN001", true, 100, 1);
  EXPECT_FALSE(s->timing->applyButton->active_self());
}
