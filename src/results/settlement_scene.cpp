/*
 * Builds the results screen's node tree and hands its elements to the components that run it.
 * BuildSettlement makes the canvas and adds the Settlement component first; each builder below
 * then creates one band of the screen and stores pointers to its nodes and labels in that
 * component, or in the TimingPanel, AwardManager and RatingPopup created on the way. The figures
 * set here are placeholders such as "0" or empty text. Control flows back through button handlers,
 * which call Settlement or TimingPanel methods on references captured at build time.
 * RegisterSettlement ties the builder to the scene name.
 */
#include "src/results/settlement_scene.hpp"

#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/results/award_manager.hpp"
#include "src/results/coin_star_counters.hpp"
#include "src/results/rating_popup.hpp"
#include "src/results/results_services.hpp"
#include "src/results/settlement.hpp"
#include "src/results/timing_panel.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::TextAnchor;

// Layout of the screen (canvas 1080 × 2340, y up, rectangles by their lower-left corner).
constexpr Color kBackground{0.09f, 0.07f, 0.2f, 1};
constexpr Color kPanel{0.16f, 0.13f, 0.32f, 1};
constexpr Color kDimStar{0.3f, 0.28f, 0.4f, 1};
constexpr Color kLabel{0.86f, 0.84f, 1.0f, 1};
constexpr Color kGold{1, 0.85f, 0.3f, 1};
constexpr Color kBar{0.5f, 1, 0.8f, 1};
// Only the height of this rectangle is used, because BuildTopBar anchors the bar to the canvas
// top. The hall button's y is likewise restated there relative to the bar: 2170 - 2140 = 30.
// Change both places together.
constexpr Rect kTopBar{0, 2140, 1080, 200};
constexpr Rect kHallBtn{60, 2170, 140, 140};
constexpr Rect kPlayedName{140, 2050, 800, 80};
constexpr Rect kPlayedSinger{140, 1985, 800, 60};
// kStarY is the centre line of the outer stars, not a lower edge as in the rectangles around it.
constexpr float kStarY = 1800, kStarSize = 170;
constexpr Rect kScore{140, 1560, 800, 160};
constexpr Rect kRecord{340, 1470, 400, 80};
constexpr Rect kAllCombo{760, 1470, 300, 80};
// The timing panel and its rows, inside it.
constexpr Rect kTiming{60, 990, 960, 470};
// Three columns of 320 fill the panel's width of 960 exactly. The row heights are measured from
// the panel's lower edge.
constexpr float kCountsRowY = 400, kFiguresRowY = 335, kRowHeight = 60, kColumn = 320, kLabelWidth = 170;
constexpr Rect kGraph{46, 120, 868, 200};
constexpr float kBarGap = 4;
// Its top, 80 + 40 = 120, meets the floor of kGraph, and both share x and width so that the end
// labels line up with the outermost bars.
constexpr Rect kAxis{46, 80, 868, 40};
constexpr float kSummaryY = 10, kSummaryCell = 160;
constexpr Rect kApplyBtn{660, 10, 280, 60};
// Placed in the root's coordinates, yet it must match the coin figure inside the timing panel: 60
// + 2 * 320 = 700 and 990 + 335 = 1325. Moving kTiming, kColumn or kFiguresRowY means moving this
// too.
constexpr Rect kFewCoin{700, 1325, 200, 60};  // where this song's coins fly from
// The lower bands stack with small gaps: play button 330 to 530, this panel 560 to 970, timing
// panel 990 to 1460, record from 1470. Making one taller needs a shift of those above it.
constexpr Rect kSongPanel{90, 560, 900, 410};
constexpr Rect kPlayBtn{240, 330, 600, 200};

// The rectangle is relative to the parent's lower-left corner. Without `res` no sprite is assigned
// and the colour alone defines the look, as for the panels and the graph bars.
engine::Image& image(Node& parent, const char* name, Rect r, Color c, const char* res = nullptr) {
  auto& img = engine::add_child_in_rect(parent, name, r).add_component<engine::Image>();
  img.color = c;
  if (res) img.sprite = ResourceSprite(res);
  return img;
}

// Sets the font size that best_fit and OneLine later read, so those must be applied to its result
// and not before.
engine::Text& text(Node& parent, const char* name, Rect r, const std::string& s, int size,
                   TextAnchor align = TextAnchor::MiddleCenter, Color c = Color::white()) {
  auto& t = engine::add_child_in_rect(parent, name, r).add_component<engine::Text>(s);
  t.font_size = size;
  t.alignment = align;
  t.color = c;
  return t;
}

// Long titles and names shrink to fit their boxes instead of losing their second line.
void best_fit(engine::Text& label, int smallest) {
  // The current font size becomes the upper limit, so a title of size 52 with `smallest` 30 is
  // drawn between 30 and 52. A font size changed after this call would not move the limit.
  label.best_fit = true;
  label.best_fit_min = smallest;
  label.best_fit_max = label.font_size;
}

// A label that shrinks to stay on one line, whatever the language makes of its words.
engine::Text& OneLine(engine::Text& t) {
  // With wrapping off, width can only be met by a smaller font, down to half the size: a label of
  // 36 may shrink to 18. Calling this twice on one label gives the same result, as font_size
  // itself is left alone; figure relies on that when it also calls Localised.
  t.horizontal_overflow = engine::HorizontalWrapMode::Overflow;
  t.best_fit = true;
  t.best_fit_min = t.font_size / 2;
  t.best_fit_max = t.font_size;
  return t;
}

// A one-line label that shows `key` in the player's language (and follows a change of language).
engine::Text& Localised(engine::Text& t, const char* key) {
  SetTextStr::Bind(OneLine(t), key);
  return t;
}

// A label and its value in one column of a row: the label right-aligned, the value after it.
// `key`: the label's language key, or null for `label` as it is.
engine::Text& figure(Node& parent, const char* label, const char* key, const char* name, float x, float y,
                     const std::string& value) {
  // The label node is named after the value's node, for example "MissCountLabel" beside
  // "MissCount", so the two stay distinct under one parent.
  const std::string labelName = std::string(name) + "Label";
  auto& l = OneLine(text(parent, labelName.c_str(), {x, y, kLabelWidth, kRowHeight}, label, 36, TextAnchor::MiddleRight, kLabel));
  if (key) Localised(l, key);
  // The value starts 12 after the label and is 320 - 170 - 20 = 130 wide, which leaves 8 free
  // before the next column. Only the value's text is returned, since that is what the caller fills
  // in later.
  return OneLine(text(parent, name, {x + kLabelWidth + 12, y, kColumn - kLabelWidth - 20, kRowHeight}, value, 44,
                      TextAnchor::MiddleLeft));
}

// Anchors at opposite corners with a zero size delta make the node exactly as large as its parent,
// whatever size the canvas takes.
Node& stretched(Node& parent, const char* name) {
  Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  return n;
}

// Totals and the way back to the hall.
void BuildTopBar(Node& canvas, Settlement& s) {
  Node& top = canvas.add_child("topitems");
  auto& top_rt = engine::rect_transform_of(top);
  // Both vertical anchors and the pivot lie on the upper edge, so the bar hangs from the top of
  // the canvas. Horizontally it stretches, which is why the width in the size delta is 0 while the
  // height is a real 200.
  top_rt.set_anchors({0, 1}, {1, 1});
  top_rt.set_pivot({0.5f, 1});
  top_rt.set_anchored_position({0, 0});
  top_rt.set_size_delta({0, kTopBar.height});
  s.topitems = &top_rt;
  Node& coinGroup = engine::add_child_in_rect(top, "CoinGroup", {560, 40, 240, 110});
  image(coinGroup, "CoinIcon", {0, 15, 80, 80}, Color::white(), "04游戏界面/金币");
  s.Coin = &text(coinGroup, "Coin", {90, 0, 150, 110}, "0", 56, TextAnchor::MiddleLeft);
  Node& starGroup = engine::add_child_in_rect(top, "StarGroup", {820, 40, 240, 110});
  image(starGroup, "StarIcon", {0, 15, 80, 80}, Color::white(), "04游戏界面/顶部星星-有色");
  s.Star = &text(starGroup, "Star", {90, 0, 150, 110}, "0", 56, TextAnchor::MiddleLeft);
  auto& hall = image(top, "ReturnToHall", {kHallBtn.x, 30, kHallBtn.width, kHallBtn.height}, kPanel);
  text(hall.node(), "Label", {0, 0, kHallBtn.width, kHallBtn.height}, "<", 80);
  // The handler keeps a reference to the component, so the Settlement must live as long as this
  // button; both belong to the same scene.
  hall.node().add_component<engine::Button>().on_click.add([&s] { s.ReturnToHall(); });
  // The star total follows every change; the coin label is the count-up's own.
  s.Star->node().add_component<SetStarNum>().m_Content = s.Star;
}

// The song just played, and its stars.
void BuildPlayedSong(Node& root, Settlement& s) {
  s.playedName = &text(root, "playedName", kPlayedName, "", 52);
  s.playedSinger = &text(root, "playedSinger", kPlayedSinger, "", 38, TextAnchor::MiddleCenter, kLabel);
  best_fit(*s.playedName, 30);
  best_fit(*s.playedSinger, 24);
  // The same picture is used for the dim stars below; there the tint kDimStar makes them look
  // unearned.
  s.sprite = ResourceSprite("04游戏界面/顶部星星-有色");
  for (int i = 0; i < 3; ++i) {
    // The stars are centred on 540, the middle of the canvas, 220 apart: left edges at 235, 455
    // and 675. The middle one sits 60 higher, giving an arch.
    const float x = 540 + static_cast<float>(i - 1) * 220 - kStarSize / 2;
    const float y = kStarY + (i == 1 ? 60.0f : 0.0f) - kStarSize / 2;
    const std::string name = "Star" + std::to_string(i);
    auto& star = image(root, name.c_str(), {x, y, kStarSize, kStarSize}, kDimStar, "04游戏界面/顶部星星-有色");
    s.Stars[static_cast<std::size_t>(i)] = &star;
    // A child of its star, reaching 20 beyond it on each side. It starts inactive, and the node
    // rather than the image is stored so that it can be switched on as a whole.
    auto& particle = image(star.node(), "starParticle", {-20, -20, kStarSize + 40, kStarSize + 40},
                           {1, 0.9f, 0.5f, 0.35f}, "04游戏界面/粒子");
    particle.node().set_active(false);
    s.starParticles[static_cast<std::size_t>(i)] = &particle.node();
  }
}

// Score, record and full combo.
void BuildScore(Node& root, Settlement& s) {
  s.Points = &text(root, "Points", kScore, "0", 150);
  s.RecordImg = &image(root, "RecordImg", kRecord, Color::white(), "15 结算界面/得分紫框");
  // The text is a child of the frame, so hiding or moving RecordImg takes the text along.
  s.RecordText = &OneLine(text(s.RecordImg->node(), "RecordText", {0, 0, kRecord.width, kRecord.height}, "", 44));
  s.AllCombo = &Localised(text(root, "AllCombo", kAllCombo, "", 40, TextAnchor::MiddleCenter, kGold), "Full Combo").node();
  s.AllCombo->set_active(false);
}

// The hit-error graph: one bar per bin, growing up from the graph's floor, the on-time bin marked.
void BuildHitErrorGraph(Node& panel, TimingPanel& t) {
  Node& graph = engine::add_child_in_rect(panel, "HitErrorGraph", kGraph);
  // Each bin gets an equal share of the width, with the gap taken out of the bar. Bars and gaps
  // together fill the 868 exactly, half a gap at either end, for whatever kBins is.
  const float barWidth = kGraph.width / HitErrors::kBins - kBarGap;
  image(graph, "OnTime", {kGraph.width / 2 - 2, 0, 4, kGraph.height}, {1, 1, 1, 0.35f});
  for (int i = 0; i < HitErrors::kBins; ++i) {
    const std::string name = "Bar" + std::to_string(i);
    const float x = static_cast<float>(i) * (barWidth + kBarGap) + kBarGap / 2;
    auto& bar = image(graph, name.c_str(), {x, 0, barWidth, 2}, kBar);
    // The pivot at the bottom centre keeps the foot of the bar on the floor when its height
    // changes. The position now refers to that pivot, hence the added half width.
    bar.rect_transform().set_pivot({0.5f, 0});
    bar.rect_transform().set_anchored_position({x + barWidth / 2, 0});
    t.bars[static_cast<std::size_t>(i)] = &bar;
  }
  // The layout constants are private to this source, so the panel is told the height available to
  // its bars here.
  t.barsHeight = kGraph.height;
  Node& axis = engine::add_child_in_rect(panel, "Axis", kAxis);
  // The ends' errors, the words for them, and the unit in the middle.
  const std::string range = std::to_string(HitErrors::kRangeMs);
  // The numbers at the ends are built from kRangeMs and follow a change of it, while the words
  // beside them are language keys.
  text(axis, "EarlyEnd", {0, 0, 90, kAxis.height}, "-" + range, 30, TextAnchor::MiddleLeft, kLabel);
  Localised(text(axis, "Early", {100, 0, 200, kAxis.height}, "", 30, TextAnchor::MiddleLeft, kLabel), "Early");
  Localised(text(axis, "Unit", {kAxis.width / 2 - 150, 0, 300, kAxis.height}, "", 30, TextAnchor::MiddleCenter, kLabel),
            "Timing (ms)");
  Localised(text(axis, "Late", {kAxis.width - 300, 0, 200, kAxis.height}, "", 30, TextAnchor::MiddleRight, kLabel), "Late");
  text(axis, "LateEnd", {kAxis.width - 90, 0, 90, kAxis.height}, "+" + range, 30, TextAnchor::MiddleRight, kLabel);
}

// Rating counts, accuracy, max combo, this song's coins, the hit-error graph and the offset button.
void BuildTimingPanel(Node& root, Settlement& s) {
  auto& panel = image(root, "TimingPanel", kTiming, kPanel);
  TimingPanel& t = panel.node().add_component<TimingPanel>();
  s.timing = &t;
  Node& p = panel.node();
  // The row is shared by two owners: the perfect, great and coin figures go to Settlement, the
  // miss count, accuracy and max combo to the TimingPanel.
  s.PerfectCount = &figure(p, "", "Perfect", "PerfectCount", 0, kCountsRowY, "0");
  s.GreatCount = &figure(p, "", "Great", "GreatCount", kColumn, kCountsRowY, "0");
  t.MissCount = &figure(p, "", "Miss", "MissCount", 2 * kColumn, kCountsRowY, "0");
  t.Accuracy = &figure(p, "", "Accuracy", "Accuracy", 0, kFiguresRowY, "0%");
  t.MaxCombo = &figure(p, "", "Max Combo", "MaxCombo", kColumn, kFiguresRowY, "0");
  s.CoinText = &figure(p, "", "Coins", "CoinText", 2 * kColumn, kFiguresRowY, "+0");
  s.CoinText->color = kGold;
  BuildHitErrorGraph(p, t);
  // Addresses of the panel's label pointers, so the loop can fill them in. The two arrays are
  // matched by index and must keep the same order and length.
  engine::Text** summary[] = {&t.Mean, &t.Spread, &t.EarlyCount, &t.LateCount};
  const char* names[] = {"Mean", "Spread", "EarlyCount", "LateCount"};
  for (std::size_t i = 0; i < std::size(summary); ++i) {
    // Four cells of 150 at a pitch of 160, starting at 20, end at 650, just short of the apply
    // button at 660. A fifth would run under the button.
    const Rect cell{20 + static_cast<float>(i) * kSummaryCell, kSummaryY, kSummaryCell - 10, kRowHeight};
    *summary[i] = &OneLine(text(p, names[i], cell, "", 30, TextAnchor::MiddleLeft, kLabel));
  }
  auto& apply = image(p, "ApplyOffset", kApplyBtn, {0.3f, 0.26f, 0.55f, 1});
  t.applyButton = &apply.node();
  t.applyLabel = &text(apply.node(), "Label", {0, 0, kApplyBtn.width, kApplyBtn.height}, "", 32);
  apply.node().add_component<engine::Button>().on_click.add([&t] { t.ApplyOffset(); });
  apply.node().set_active(false);
  // Fully transparent but active: it is a position marker, not something to see.
  auto& fewCoin = image(root, "FewCoin", kFewCoin, {1, 1, 1, 0});
  s.FewCoin = &fewCoin.node();
  // Inactive from the start, so this template coin does not show in the screen's corner.
  auto& coinPrefab = image(root, "coinPrefab", {0, 0, 70, 70}, Color::white(), "04游戏界面/金币");
  coinPrefab.node().set_active(false);
  s.coinPrefab = &coinPrefab.node();
}

// The offered song: cover, disc, name, singer, difficulty, the next marker.
void BuildOfferedSong(Node& root, Settlement& s) {
  auto& panel = image(root, "SongPanel", kSongPanel, kPanel);
  Node& p = panel.node();
  s.Disc = &image(p, "Disc", {30, 30, 350, 350}, {1, 1, 1, 0.35f}, "歌曲列表/DefaultCover");
  // Shares its centre with the disc, since 45 + 160 = 30 + 175 = 205, so the disc shows as an even
  // rim of 15 around it.
  s.Cover = &image(p, "Cover", {45, 45, 320, 320}, Color::white(), "歌曲列表/DefaultCover");
  s.musicName = &text(p, "musicName", {410, 250, 470, 110}, "", 52, TextAnchor::MiddleLeft);
  s.singerName = &text(p, "singerName", {410, 170, 470, 80}, "", 40, TextAnchor::MiddleLeft, kLabel);
  best_fit(*s.musicName, 28);
  best_fit(*s.singerName, 24);
  s.difficultyBg = &image(p, "difficultyBg", {410, 60, 220, 80}, Color::white(), "15 结算界面/easy_and_hard");
  s.difficultyText = &OneLine(text(s.difficultyBg->node(), "difficultyText", {0, 0, 220, 80}, "", 40));
  s.NextImage = &Localised(text(p, "NextImage", {650, 60, 230, 80}, "", 48, TextAnchor::MiddleCenter, {0.5f, 1, 0.8f, 1}), "Next").node();
  // Overhangs the panel by 30 on every side. Like the next marker it starts hidden.
  s.effect = &image(p, "effect", {-30, -30, kSongPanel.width + 60, kSongPanel.height + 60}, {1, 0.9f, 0.5f, 0.15f}).node();
  s.NextImage->set_active(false);
  s.effect->set_active(false);
}

// The play button (next or retry look), the award step and the review prompt (hidden).
void BuildButtonsAndAward(Node& root, Settlement& s) {
  s.nextBtn = &image(root, "nextBtn", kPlayBtn, Color::white(), "15 结算界面/next按钮");
  // One handler serves both looks of the button; the choice between next and retry is made in
  // PlayButton at the time of the click, so nothing needs rewiring when the look changes.
  s.nextBtn->node().add_component<engine::Button>().on_click.add([&s] { s.PlayButton(); });
  Node& award = root.add_child("AwardManager");
  s.awardManager = &award.add_component<AwardManager>();
  // A link in both directions: Settlement holds the award step, and the step needs the screen to
  // act on.
  s.awardManager->settlement = &s;
  Node& rating = root.add_child("RatingPopup");
  s.ratingPopup = &rating.add_component<RatingPopup>();
  s.ratingPopup->Popup = &image(rating, "Popup", {140, 900, 800, 600}, kPanel).node();
  // Only the Popup child is hidden. The node that carries the RatingPopup component stays active.
  s.ratingPopup->Popup->set_active(false);
}

}  // namespace

// Returns the finished screen's component, so a caller can reach its elements directly; the
// registered scene builder ignores it.
Settlement& BuildSettlement(engine::Scene& scene) {
  Node& canvas = scene.create("Canvas");
  canvas.add_component<engine::Canvas>();
  stretched(canvas, "Background").add_component<engine::Image>().color = kBackground;
  Node& root = stretched(canvas, "Settlement");
  // The component wakes with the node; its elements are set before the first frame starts it.
  Settlement& s = root.add_component<Settlement>();
  // The top bar is a child of the canvas and thus a sibling of the Settlement node, while the
  // other builders hang their parts under root. Moving or hiding root leaves the bar where it is.
  BuildTopBar(canvas, s);
  BuildPlayedSong(root, s);
  BuildScore(root, s);
  BuildTimingPanel(root, s);
  BuildOfferedSong(root, s);
  BuildButtonsAndAward(root, s);
  return s;
}

// The lambda captures nothing, so it can be kept after this call returns. Registering builds no
// nodes; that happens when the lambda is run with a scene.
void RegisterSettlement(engine::Engine& engine) {
  engine.register_scene(Settlement::kScene, [](engine::Scene& scene) { BuildSettlement(scene); });
}

}  // namespace cadenza
