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
constexpr Rect kTopBar{0, 2140, 1080, 200};
constexpr float kStarY = 1800, kStarSize = 170;
constexpr Rect kScore{140, 1560, 800, 160};
constexpr Rect kRecord{340, 1470, 400, 80};
constexpr Rect kCounts{140, 1330, 800, 100};
constexpr Rect kSongPanel{90, 620, 900, 600};
constexpr Rect kPlayBtn{240, 330, 600, 200};
constexpr Rect kHallBtn{60, 2170, 140, 140};

engine::Image& image(Node& parent, const char* name, Rect r, Color c, const char* res = nullptr) {
  auto& img = engine::add_child_in_rect(parent, name, r).add_component<engine::Image>();
  img.color = c;
  if (res) img.sprite = ResourceSprite(res);
  return img;
}

engine::Text& text(Node& parent, const char* name, Rect r, const std::string& s, int size,
                   TextAnchor align = TextAnchor::MiddleCenter, Color c = Color::white()) {
  auto& t = engine::add_child_in_rect(parent, name, r).add_component<engine::Text>(s);
  t.font_size = size;
  t.alignment = align;
  t.color = c;
  return t;
}

// A label that shrinks to stay on one line, whatever the language makes of its words.
engine::Text& OneLine(engine::Text& t) {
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

}  // namespace

Settlement& BuildSettlement(engine::Scene& scene) {
  Node& canvas = scene.create("Canvas");
  canvas.add_component<engine::Canvas>();
  Node& bg = canvas.add_child("Background");
  auto& bg_rt = engine::rect_transform_of(bg);
  bg_rt.set_anchors({0, 0}, {1, 1});
  bg_rt.set_size_delta({0, 0});
  bg.add_component<engine::Image>().color = kBackground;

  Node& root = canvas.add_child("Settlement");
  auto& root_rt = engine::rect_transform_of(root);
  root_rt.set_anchors({0, 0}, {1, 1});
  root_rt.set_size_delta({0, 0});
  // The component wakes with the node; its elements are set before the first frame starts it.
  Settlement& s = root.add_component<Settlement>();

  // Top bar: totals and the way back to the hall.
  Node& top = canvas.add_child("topitems");
  auto& top_rt = engine::rect_transform_of(top);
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
  hall.node().add_component<engine::Button>().on_click.add([&s] { s.ReturnToHall(); });

  // Stars of this song.
  s.sprite = ResourceSprite("04游戏界面/顶部星星-有色");
  for (int i = 0; i < 3; ++i) {
    const float x = 540 + static_cast<float>(i - 1) * 220 - kStarSize / 2;
    const float y = kStarY + (i == 1 ? 60.0f : 0.0f) - kStarSize / 2;
    const std::string name = "Star" + std::to_string(i);
    auto& star = image(root, name.c_str(), {x, y, kStarSize, kStarSize}, kDimStar, "04游戏界面/顶部星星-有色");
    s.Stars[static_cast<std::size_t>(i)] = &star;
    auto& particle = image(star.node(), "starParticle", {-20, -20, kStarSize + 40, kStarSize + 40},
                           {1, 0.9f, 0.5f, 0.35f}, "04游戏界面/粒子");
    particle.node().set_active(false);
    s.starParticles[static_cast<std::size_t>(i)] = &particle.node();
  }

  // Score, record, rating counts, full combo, coins of the song.
  s.Points = &text(root, "Points", kScore, "0", 150);
  s.RecordImg = &image(root, "RecordImg", kRecord, Color::white(), "15 结算界面/得分紫框");
  s.RecordText = &OneLine(text(s.RecordImg->node(), "RecordText", {0, 0, kRecord.width, kRecord.height}, "", 44));
  Localised(text(root, "PerfectLabel", {kCounts.x, kCounts.y, 250, kCounts.height}, "", 44, TextAnchor::MiddleRight, kLabel),
            "Perfect");
  s.PerfectCount = &text(root, "PerfectCount", {kCounts.x + 270, kCounts.y, 140, kCounts.height}, "0", 52,
                         TextAnchor::MiddleLeft);
  Localised(text(root, "GreatLabel", {kCounts.x + 400, kCounts.y, 220, kCounts.height}, "", 44, TextAnchor::MiddleRight, kLabel),
            "Great");
  s.GreatCount = &text(root, "GreatCount", {kCounts.x + 640, kCounts.y, 160, kCounts.height}, "0", 52,
                       TextAnchor::MiddleLeft);
  s.AllCombo = &Localised(text(root, "AllCombo", {340, 1240, 400, 80}, "", 48, TextAnchor::MiddleCenter, {1, 0.85f, 0.3f, 1}),
                          "Full Combo").node();
  s.AllCombo->set_active(false);
  s.CoinText = &text(root, "CoinText", {740, 1240, 250, 80}, "+0", 48, TextAnchor::MiddleLeft, {1, 0.85f, 0.3f, 1});
  auto& fewCoin = image(root, "FewCoin", {440, 1100, 200, 120}, {1, 1, 1, 0});
  s.FewCoin = &fewCoin.node();
  auto& coinPrefab = image(root, "coinPrefab", {0, 0, 70, 70}, Color::white(), "04游戏界面/金币");
  coinPrefab.node().set_active(false);
  s.coinPrefab = &coinPrefab.node();

  // The offered song.
  auto& panel = image(root, "SongPanel", kSongPanel, kPanel);
  s.Disc = &image(panel.node(), "Disc", {40, 160, 400, 400}, {1, 1, 1, 0.35f}, "歌曲列表/DefaultCover");
  s.Cover = &image(panel.node(), "Cover", {80, 200, 320, 320}, Color::white(), "歌曲列表/DefaultCover");
  s.musicName = &text(panel.node(), "musicName", {470, 400, 410, 120}, "", 52, TextAnchor::MiddleLeft);
  s.singerName = &text(panel.node(), "singerName", {470, 300, 410, 90}, "", 40, TextAnchor::MiddleLeft, kLabel);
  // Long titles and names shrink to fit their boxes instead of losing their second line.
  for (auto [label, smallest] : {std::pair{s.musicName, 28}, std::pair{s.singerName, 24}}) {
    label->best_fit = true;
    label->best_fit_min = smallest;
    label->best_fit_max = label->font_size;
  }
  s.difficultyBg = &image(panel.node(), "difficultyBg", {470, 200, 220, 80}, Color::white(), "15 结算界面/easy_and_hard");
  s.difficultyText = &OneLine(text(s.difficultyBg->node(), "difficultyText", {0, 0, 220, 80}, "", 40));
  s.NextImage = &Localised(text(panel.node(), "NextImage", {40, 60, 820, 80}, "", 48, TextAnchor::MiddleCenter, {0.5f, 1, 0.8f, 1}),
                           "Next").node();
  s.effect = &image(panel.node(), "effect", {-30, -30, kSongPanel.width + 60, kSongPanel.height + 60},
                    {1, 0.9f, 0.5f, 0.15f}).node();
  s.NextImage->set_active(false);
  s.effect->set_active(false);

  // The play button (next or retry look).
  s.nextBtn = &image(root, "nextBtn", kPlayBtn, Color::white(), "15 结算界面/next按钮");
  s.nextBtn->node().add_component<engine::Button>().on_click.add([&s] { s.PlayButton(); });

  // Award step and the review prompt (hidden).
  Node& award = root.add_child("AwardManager");
  s.awardManager = &award.add_component<AwardManager>();
  s.awardManager->settlement = &s;
  Node& rating = root.add_child("RatingPopup");
  s.ratingPopup = &rating.add_component<RatingPopup>();
  s.ratingPopup->Popup = &image(rating, "Popup", {140, 900, 800, 600}, kPanel).node();
  s.ratingPopup->Popup->set_active(false);

  // The star total follows every change; the coin label is the count-up's own.
  s.Star->node().add_component<SetStarNum>().m_Content = s.Star;
  return s;
}

void RegisterSettlement(engine::Engine& engine) {
  engine.register_scene(Settlement::kScene, [](engine::Scene& scene) { BuildSettlement(scene); });
}

}  // namespace cadenza
