// The hall's list templates: the song row (also used by search), the banner cell and the
// recommendation header of the search results.
#include <string>
#include <utility>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/audio_visualization_2d.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/ui_banner_cell.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::TextAnchor;
using hall_ui::Box;

// The song row, 1000 × 210: cover on the left, texts in the middle, stars and play on the right.
constexpr Box kFocus{0, 0, 14, HallLayout::kRowHeight};
constexpr Box kCover{24, 15, 180, 180};
constexpr Box kLoading{0, 60, 180, 60};
constexpr Box kSpectrum{10, 120, 160, 56};
constexpr int kSpectrumBars = 12;
constexpr Box kTitle{230, 30, 370, 70};
constexpr Box kSinger{230, 105, 370, 50};
constexpr Box kDifficulty{230, 152, 220, 44};
constexpr Box kBadge{470, 150, 120, 44};
constexpr Box kUnlocked{600, 0, 400, 210};
constexpr float kStarX = 20, kStarStep = 62, kStarY = 40, kStarSize = 56;
constexpr Box kPlay{210, 55, 170, 100};
constexpr Color kTitleColour{0.12f, 0.12f, 0.2f, 1};
constexpr Color kSingerColour{0.4f, 0.4f, 0.5f, 1};
constexpr Color kPlayColour{0.35f, 0.8f, 0.6f, 1};

void FitToBox(engine::Text& text, int smallest) {
  text.best_fit = true;
  text.best_fit_min = smallest;
  text.best_fit_max = text.font_size;
}

// Bars over the bottom of the cover, filled from the music channel's spectrum while the row plays.
Node& SpectrumBars(Node& cover) {
  Node& effect = hall_ui::Place(cover, "playEffect", kSpectrum);
  const float w = kSpectrum.w / kSpectrumBars;
  for (int i = 0; i < kSpectrumBars; ++i) {
    const std::string name = "Bar" + std::to_string(i);
    auto& bar = hall_ui::Place(effect, name.c_str(), {w * static_cast<float>(i) + 2, 0, w - 4, kSpectrum.h})
                    .add_component<engine::Image>();
    bar.color = {0.55f, 1, 0.8f, 0.95f};
    bar.type = engine::Image::Type::Filled;
    bar.fill_method = engine::Image::FillMethod::Vertical;
    bar.fill_origin = engine::Image::Bottom;
    bar.set_fill_amount(0);
    bar.raycast_target = false;
  }
  effect.add_component<AudioVisualization2D>();
  effect.set_active(false);
  return effect;
}

}  // namespace

UIComponent& MakeMusicRow(Node& parent) {
  Node& row = parent.add_child("MusicItem");
  row.add_component<engine::Image>().color = {1, 1, 1, 0.95f};
  // The keyboard focus: a bar down the row's left edge.
  Node& focus = hall_ui::Place(row, "Focus", kFocus);
  focus.add_component<engine::Image>().color = {1, 0.78f, 0.2f, 1};
  focus.set_active(false);
  Node& cover = hall_ui::Place(row, "Albumicon", kCover);
  cover.add_component<engine::Image>();
  Node& preview = hall_ui::Fill(cover, "Playbtn");
  preview.add_component<engine::Image>().color = {0, 0, 0, 0.25f};
  preview.add_component<engine::Button>();
  Node& playing = hall_ui::Fill(cover, "Playing");
  playing.add_component<engine::Image>().color = {0.1f, 0.1f, 0.2f, 0.55f};
  hall_ui::Label(playing, "Text", kLoading, "Loading", 30, TextAnchor::MiddleCenter).node().set_active(false);
  playing.set_active(false);
  Node& effect = SpectrumBars(cover);

  auto& title = hall_ui::Label(row, "musicName", kTitle, "", 46, TextAnchor::MiddleLeft, kTitleColour);
  auto& singer = hall_ui::Label(row, "singerName", kSinger, "", 34, TextAnchor::MiddleLeft, kSingerColour);
  // Long titles and names shrink to fit the row instead of being cut.
  FitToBox(title, 24);
  FitToBox(singer, 22);
  // The difficulty takes its key when the row is filled; until then it shows nothing.
  auto& difficulty = hall_ui::FitOneLine(hall_ui::Label(row, "afterDifficulty", kDifficulty, "", 30), 18);
  hall_ui::Place(row, "Addtional", kBadge).add_component<engine::Image>();

  Node& unlocked = hall_ui::Place(row, "afterunlock", kUnlocked);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Star" + std::to_string(i + 1);
    hall_ui::Place(unlocked, name.c_str(), {kStarX + kStarStep * static_cast<float>(i), kStarY, kStarSize, kStarSize})
        .add_component<engine::Image>();
  }
  Node& play = hall_ui::Place(unlocked, "Playbtn", kPlay);
  play.add_component<engine::Image>().color = kPlayColour;
  play.add_component<engine::Button>();
  hall_ui::FitOneLine(hall_ui::Label(play, "Label", {0, 0, kPlay.w, kPlay.h}, "Play", 40, TextAnchor::MiddleCenter), 22);

  auto& item = row.add_component<MusicUIItem>();
  item.afterDifficulty = &difficulty;
  item.playEffect = effect.ref();
  return item;
}

UIComponent& MakeHallBanner(Node& parent) {
  Node& b = parent.add_child("Banner");
  auto& rt = engine::rect_transform_of(b);
  rt.set_anchors({0, 1}, {0, 1});
  const float h = HallLayout::kRowHeight + HallLayout::kBannerExtra;
  // The cell's top sits at its slot's top; its pivot sits where a row's centre would.
  rt.set_pivot({0.5f, 1.0f - 0.5f * HallLayout::kRowHeight / h});
  rt.set_size_delta({HallLayout::kRowWidth, h - HallLayout::kRowGap});
  b.add_component<engine::Image>().sprite.texture = "res:09主界面+搜索/Banner/Banner1";
  return b.add_component<UIBannerCell>();
}

UIComponent& MakeRecommendHeader(Node& parent) {
  Node& h = parent.add_child("MostPopular");
  engine::rect_transform_of(h).set_size_delta({HallLayout::kRowWidth, HallLayout::kHeaderHeight});
  h.add_component<engine::Image>().color = {1, 1, 1, 0.15f};
  hall_ui::FitOneLine(hall_ui::Label(h, "Label", {20, 0, 820, HallLayout::kHeaderHeight}, "Recommended", 44), 24);
  hall_ui::Place(h, "Albumicon", {880, 8, 80, 80}).add_component<engine::Image>().preserve_aspect = true;
  return h.add_component<UIComponent>();
}

}  // namespace cadenza
