/*
 * Builds the player center page and fills in its figures. BuildPlayerCenterPage lays out the title
 * bar and rows and hands the value texts to a PlayerCenterPage component, whose Refresh writes
 * points, coins, stars, skin and language into them. Refresh is registered with the language
 * manager on awake. The page is opened and closed through the returned HallSubPage.
 */
#include "src/hall/player_center_page.hpp"

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/player/player_center.hpp"
#include "src/player/coin_star_manager.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::TextAnchor;
using hall_ui::Box;

// Layout of the page (the whole canvas, 1080 × 2340; boxes from the top-left, y down).
constexpr Color kBackground{0.09f, 0.07f, 0.2f, 1};
constexpr Color kRowColour{0.16f, 0.13f, 0.32f, 1};
constexpr Color kLabelColour{0.86f, 0.84f, 1.0f, 1};
constexpr Color kValueColour{1, 0.85f, 0.3f, 1};
constexpr Box kTitleBar{0, 0, 1080, 300};
constexpr Box kBack{30, 150, 120, 110};
constexpr Box kTitle{180, 140, 720, 130};
constexpr Box kAvatar{440, 360, 200, 200};
// Row i starts at 620 + 150 * i. Rows are 130 high, which leaves a gap of 20; the eighth (i = 7)
// runs from 1670 to 1800.
constexpr float kRowsTop = 620, kRowStep = 150;
constexpr Box kRow{60, 0, 960, 130};
constexpr Box kRowLabel{40, 0, 520, 130};
// The value ends at 560 + 340 = 900 of the row's 960, which leaves room for the language row's
// arrow at 920.
constexpr Box kRowValue{560, 0, 340, 130};

Node& TitleBar(Node& page, HallSubPage& sub) {
  hall_ui::Place(page, "TitleBar", kTitleBar).add_component<engine::Image>().color = kRowColour;
  Node& back = hall_ui::Place(page, "Back", kBack);
  back.add_component<engine::Image>().color = {1, 1, 1, 0.12f};
  // The insets make the icon square: 120 - 40 and 110 - 30 are both 80.
  hall_ui::Icon(back, "Icon", {20, 15, kBack.w - 40, kBack.h - 30}, hall_ui::IconPath("back"));
  // The handler keeps a reference to sub, which lives on the same page as the button.
  back.add_component<engine::Button>().on_click.add([&sub] { sub.Close(); });
  hall_ui::FitOneLine(hall_ui::Label(page, "Title", kTitle, "Player Center", 72, TextAnchor::MiddleCenter), 36);
  return back;
}

// One figure: a label from the table and its value.
engine::Text& Row(Node& page, int i, const char* name, const char* key) {
  Node& row = hall_ui::Place(page, name, {kRow.x, kRowsTop + kRowStep * static_cast<float>(i), kRow.w, kRow.h});
  row.add_component<engine::Image>().color = kRowColour;
  hall_ui::FitOneLine(hall_ui::Label(row, "Label", kRowLabel, key, 46, TextAnchor::MiddleLeft, kLabelColour), 24);
  return hall_ui::FitOneLine(hall_ui::Label(row, "Value", kRowValue, "", 50, TextAnchor::MiddleRight, kValueColour), 24);
}

}  // namespace

void PlayerCenterPage::awake() {
  if (auto* lm = LanguageManager::Current()) lm->Add(this, [this] { Refresh(); }, life_);
}

// A missing manager leaves its figures as they were, and a text that wasn't set is skipped, so
// this can run on a partly built page.
void PlayerCenterPage::Refresh() {
  auto number = [](engine::Text* t, long long v) {
    if (t) t->text = std::to_string(v);
  };
  if (auto* pc = PlayerCenter::Instance) {
    number(totalPoint, pc->TotalPoint());
    number(weekPoint, pc->WeekTotalPoint());
    number(monthPoint, pc->MonthTotalPoint());
    number(finishedSongs, pc->ConsumeMusicNum());
    // Bound as a text key rather than written as plain text, unlike the figures above.
    if (skin) SetTextStr::Bind(*skin, std::string(SkinNameText(pc->SkinName)));
  }
  if (auto* cs = CoinStarManager::Instance()) {
    number(coins, cs->CoinNum());
    number(stars, cs->StarNum());
  }
  if (auto* lm = LanguageManager::Current(); lm && language) language->text = std::string(LanguageShowName(lm->LanguageType()));
}

HallSubPage& BuildPlayerCenterPage(Node& canvas, HallSubPage& languagePage) {
  Node& page = hall_ui::Fill(canvas, "PlayerCenterPage");
  // Switched off before its contents are added, so the page starts closed.
  page.set_active(false);
  page.add_component<engine::Image>().color = kBackground;
  auto& sub = page.add_component<HallSubPage>();
  TitleBar(page, sub);
  hall_ui::Icon(page, "Avatar", kAvatar, hall_ui::IconPath("player"), kLabelColour);
  auto& center = page.add_component<PlayerCenterPage>();
  center.totalPoint = &Row(page, 0, "TotalPoint", "Points");
  center.weekPoint = &Row(page, 1, "WeekPoint", "Weekly");
  center.monthPoint = &Row(page, 2, "MonthPoint", "Monthly");
  center.finishedSongs = &Row(page, 3, "FinishedSongs", "Finished songs");
  center.coins = &Row(page, 4, "Coins", "Coins");
  center.stars = &Row(page, 5, "Stars", "Stars");
  center.skin = &Row(page, 6, "Skin", "Skins");
  center.language = &Row(page, 7, "Language", "Language");
  // The language row opens the language page; back there returns here.
  Node& languageRow = *center.language->node().parent();
  // The language page is held by reference and must live as long as this button.
  languageRow.add_component<engine::Button>().on_click.add([&languagePage] { languagePage.Open(); });
  auto& arrow = hall_ui::Icon(languageRow, "Arrow", {kRow.w - 40, 45, 30, 40}, hall_ui::IconPath("back"), kLabelColour);
  auto& arrowRt = engine::rect_transform_of(arrow.node());
  // The pivot is centred so that the half turn keeps the arrow in place. The position is then the
  // middle of its box: x = 920 + 15 = 935, which is kRow.w - 25, and y = 45 + 20 = 65 down,
  // written as -65.
  arrowRt.set_pivot({0.5f, 0.5f});
  arrowRt.set_anchored_position({kRow.w - 25, -65});
  arrowRt.set_rotation_deg(180);  // the back arrow turned round: "opens"
  return sub;
}

}  // namespace cadenza
