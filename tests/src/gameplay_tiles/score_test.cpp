// The score counter (points, ratings, combo, coins, hand-over) and the star bar.
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/evaluation_change.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/star_line.hpp"
#include "tiles_fixture.hpp"

using namespace cadenza;
using cadenza::test::TilesFixture;

namespace {

using Score = TilesFixture;

TEST_F(Score, ComboCountsPerfectsAndRestartsAfterAGreat) {
  auto& combo = eng->scene().create("ComboText").add_component<engine::Text>();
  pc->ComboText = &combo;
  std::vector<std::string> shown;
  for (const char* r : {"perfect", "perfect", "great", "perfect"}) {
    pc->addPoint(std::string(r) == "perfect" ? 10 : 5, r);
    shown.push_back(combo.text);
  }
  // The label shows the combo as it was before the perfect raises it. The combo starts at 1, so
  // the first perfect shows X1 and leaves 2, and the second shows X2 and leaves 3. The great
  // resets it to 1 without touching the text, so the next perfect shows X1 again.
  EXPECT_EQ(shown, (std::vector<std::string>{"X1", "X2", "X2", "X1"})) << "a great leaves the text";
  EXPECT_EQ(pc->perfectCount, 3);
  EXPECT_EQ(pc->greatCount, 1);
  EXPECT_EQ(pc->combo, 2);
  EXPECT_EQ(pc->point, 35);
}

TEST_F(Score, RatingsAndPointsTable) {
  struct Step {
    const char* rating;
    int points;
    // The combo rests at 1, not 0, and both "miss" and "great" return it there. An unknown rating
    // such as "other" still pays its points but changes neither the combo nor a rating count.
    int combo_after;
  } steps[] = {{"perfect", 10, 2}, {"miss", 0, 1}, {"perfect", 10, 2}, {"perfect", 10, 3},
               {"other", 3, 3},    {"great", 5, 1}, {"miss", 0, 1}};
  int total = 0;
  for (const Step& s : steps) {
    if (std::string(s.rating) == "miss")
      pc->EffectChange("miss");
    else
      pc->addPoint(s.points, s.rating);
    total += s.points;
    EXPECT_EQ(pc->combo, s.combo_after) << s.rating;
  }
  EXPECT_EQ(pc->point, total);
  EXPECT_EQ(pc->perfectCount, 3);
  EXPECT_EQ(pc->greatCount, 1);
  EXPECT_EQ(pc->missCount, 2);
}

TEST_F(Score, LongPointsGrowTheLabelWhileHeldAndShrinkAfter) {
  auto& label = eng->scene().create("score").add_component<engine::Text>();
  pc->text = &label;
  pc->addPoint(5, "perfect");
  pc->addLongPoint(1);
  pc->addLongPoint(1);
  EXPECT_EQ(label.text, "7");
  // Two hold points still give 110, up from the resting 90: the held size is set, not added to
  // with each point.
  EXPECT_EQ(label.font_size, 110);
  pc->endLongPoint();
  EXPECT_EQ(label.font_size, 90);
}

TEST_F(Score, TotalsAreHandedOverWhenThePlayScreenCloses) {
  pc->addPoint(10, "perfect");
  pc->addPoint(5, "great");
  pc->EffectChange("miss");
  pc->addCoin(3);
  // Loading a scene destroys the counter, and that is when its totals are copied to the static
  // Last… values, which outlive it. The static pointer must be cleared at the same time, or later
  // callers would reach a destroyed component.
  eng->load_scene_now("MainGame");  // the play screen goes
  EXPECT_EQ(PointCount::LastPoint, 15);
  EXPECT_EQ(PointCount::LastCoin, 3);
  EXPECT_EQ(PointCount::LastPerfectCount, 1);
  EXPECT_EQ(PointCount::LastGreatCount, 1);
  EXPECT_EQ(PointCount::LastMissCount, 1);
  EXPECT_EQ(PointCount::pointCount, nullptr);
  // A new play screen starts from zero, Last… included, and a game over hands over no coins.
  auto& next = eng->scene().create("PointCount").add_component<PointCount>();
  EXPECT_EQ(PointCount::pointCount, &next);
  // Creating a counter wipes the Last… values, so a results screen has to read them before the
  // next play screen exists.
  EXPECT_EQ(PointCount::LastPoint, 0);
  next.addPoint(10, "perfect");
  eng->load_scene_now("MainGame");
  EXPECT_EQ(PointCount::LastPoint, 10);
  EXPECT_EQ(PointCount::LastCoin, 0);
}

TEST_F(Score, CoinLabelPulsesAndShowsTheCount) {
  UseTweens();
  auto& label = eng->scene().create("coincount").add_component<engine::Text>();
  label.best_fit = true;
  label.best_fit_max = 60;
  pc->coinText = &label;
  pc->addCoin(1);
  Frames(1);
  Frames(6);  // 0.094 s: growing
  EXPECT_GT(label.best_fit_max, 60);
  EXPECT_LE(label.best_fit_max, 76);
  Frames(10);
  EXPECT_EQ(label.text, "1");
  EXPECT_EQ(label.best_fit_max, 60) << "back to its resting size";
  pc->addCoin(1);
  pc->addCoin(1);  // finishes the previous pulse first
  Frames(20);
  EXPECT_EQ(label.text, "3");
  // Two coins in the same frame overlap their pulses. If the second pulse took the size reached
  // halfway as its resting size, the label would stay enlarged.
  EXPECT_EQ(label.best_fit_max, 60);
  EXPECT_EQ(pc->getCoin(), 3);
}

// A 1000-wide bar, markers at 30 %, 60 % and 90 %, maximum score 1000.
struct StarBar : TilesFixture {
  StarLine* bar = nullptr;
  engine::RectTransform* marker = nullptr;
  void SetUp() override {
    TilesFixture::SetUp();
    engine::Node& n = eng->scene().create("starLine");
    auto& rt = engine::rect_transform_of(n);
    rt.set_size_delta({1000, 20});
    bar = &n.add_component<StarLine>();
    auto at = [&](const char* name, float x) {
      engine::Node& c = n.add_child(name);
      auto& r = engine::rect_transform_of(c);
      // Anchoring to the bar's left edge makes a marker's x its distance from the start, so with
      // width and maximum both 1000 a score and its position are the same number.
      r.set_anchors({0, 0.5f}, {0, 0.5f});
      r.set_anchored_position({x, 0});
      c.add_component<engine::Image>();
      return &r;
    };
    bar->star1 = at("star1", 300);
    bar->star2 = at("star2", 600);
    bar->star3 = at("star3", 900);
    marker = bar->movingpoint = at("movingpoint", 0);
    bar->line = at("line", 0);
    // With the pivot on its left edge, the line grows to the right from the start of the bar as
    // its width is set.
    bar->line->set_pivot({0, 0.5f});
    bar->line->set_size_delta({0, 20});
    bar->max_total_point = 1000;
    // Init comes last, once the markers, the line and the maximum score are in place.
    bar->Init();
  }
};

TEST_F(StarBar, StarComesOnTheFirstScoreAfterTheMarkerReachedIt) {
  struct Case {
    int score;
    int stars;
  } steps[] = {{290, 0}, {310, 0}, {320, 1}, {599, 1}, {650, 1}, {660, 2}, {950, 2}, {960, 3}, {1000, 3}};
  // Each move tests where the marker stood before it. At 310 it still stood at 290, so star 1
  // waits for 320; at 650 it stood at 599, just short of 600, so star 2 waits for 660.
  for (const Case& s : steps) {
    bar->moveLine(s.score);
    EXPECT_EQ(bar->starcount, s.stars) << "score " << s.score;
    EXPECT_FLOAT_EQ(marker->anchored_position().x, s.score) << "score " << s.score;
  }
  EXPECT_FLOAT_EQ(bar->line->size().x, 1000);
  EXPECT_FALSE(bar->star1->node().get_component<engine::Image>()->sprite.empty()) << "earned star shows";
  // `stars` holds the markers still to be earned, so it is empty once the third star has come.
  EXPECT_TRUE(bar->stars.empty());
}

TEST_F(StarBar, OneStarPerScoringEventAtMost) {
  bar->moveLine(950);  // jumps past all three markers
  EXPECT_EQ(bar->starcount, 0);
  // The marker already stands at 950, beyond all three stars, but one call hands out one star, so
  // it takes the moves to 951, 952 and 953 to collect them.
  bar->moveLine(951);
  EXPECT_EQ(bar->starcount, 1);
  bar->moveLine(952);
  bar->moveLine(953);
  EXPECT_EQ(bar->starcount, 3);
}

TEST_F(StarBar, ZeroAndScoresBeyondTheMaximumLeaveTheBar) {
  bar->moveLine(400);
  bar->moveLine(0);
  EXPECT_FLOAT_EQ(marker->anchored_position().x, 400);
  EXPECT_FALSE(bar->is_playing);
  bar->moveLine(1001);
  EXPECT_FLOAT_EQ(marker->anchored_position().x, 400);
  // `is_playing` does not tell whether the marker moved: a score of 0 clears it and 1001 sets it,
  // though both leave the marker at 400.
  EXPECT_TRUE(bar->is_playing);
  EXPECT_EQ(bar->starcount, 0) << "the marker at 400 earns star 1 only on a scoring move";
}

TEST_F(StarBar, MarkerMovesInATenthOfASecond) {
  UseTweens();
  Frames(1);
  bar->moveLine(500);
  Frames(3);  // 0.047 s
  EXPECT_GT(marker->anchored_position().x, 0);
  EXPECT_LT(marker->anchored_position().x, 500);
  Frames(4);  // 0.109 s
  EXPECT_FLOAT_EQ(marker->anchored_position().x, 500);
  EXPECT_FLOAT_EQ(bar->line->size().x, 500);
}

TEST_F(StarBar, ScoreCounterAdvancesTheBar) {
  pc->starLine = bar;
  // The counter has to pass on its running total, not the 10 points of the tap. After 31 taps the
  // marker is at 310, beyond star 1 at 300, and the last tap moves it to 320.
  for (int i = 0; i < 32; ++i) pc->addPoint(10, "perfect");
  EXPECT_EQ(bar->starcount, 1);
  EXPECT_FLOAT_EQ(marker->anchored_position().x, 320);
}

}  // namespace

namespace {

TEST_F(Score, SkinImagesFeedTheRatingDisplayAndThePerfectEffect) {
  engine::Node& holder = eng->scene().create("perfectSpEffect");
  // This child stands for the effect of an earlier skin and shows that SetImage replaces what the
  // holder contains instead of adding to it.
  holder.add_child("old");
  pc->perfectSpEffect = &holder;
  auto& rating = eng->scene().create("evaluation").add_component<engine::Image>();
  pc->evaluation = &rating.node();
  pc->evaluationImg = &rating;
  SkinInfo rec;
  rec.SkinName = SkinNameEnum::电玩城;
  // The three ratings have different sizes, so the width checked later also proves that the
  // display is resized with each picture and does not keep the size of another one.
  rec.perfect = engine::Sprite::whole("res:p", 300, 120);
  rec.great = engine::Sprite::whole("res:g", 280, 110);
  rec.miss = engine::Sprite::whole("res:m", 260, 100);
  rec.perfectEffect = engine::Sprite::whole("res:fx", 500, 500);
  pc->SetImage(&rec);
  Frames(1);  // the old effect goes at the end of the frame
  ASSERT_EQ(holder.child_count(), 1u);
  auto* fx = holder.child(0)->get_component<engine::Image>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->sprite.texture, "res:fx");
  ASSERT_NE(EvaluationChange::Instance, nullptr);
  EXPECT_EQ(fx->color, *ParseHtmlColor("#F8F4DE")) << "the arcade skin tints its perfect effect";
  pc->EffectChange("great");
  EXPECT_EQ(rating.sprite.texture, "res:g");
  EXPECT_FLOAT_EQ(rating.rect_transform().size_delta().x, 280) << "shown at its natural size";
  pc->EffectChange("perfect");
  EXPECT_EQ(rating.sprite.texture, "res:p");
  // The feather skin keeps its effect's own colours.
  rec.SkinName = SkinNameEnum::羽音;
  pc->SetImage(&rec);
  Frames(1);
  EXPECT_EQ(holder.child(0)->get_component<engine::Image>()->color, engine::Color::white());
}

}  // namespace
