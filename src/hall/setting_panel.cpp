// The settings panel's scene objects: the list page with its rows and the about page.
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/setting.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::TextAnchor;
using hall_ui::Box;

// Layout of the panel (the pages' area, 1080 wide; boxes from the top-left, y down).
constexpr Color kRowColour{0.16f, 0.13f, 0.32f, 1};
constexpr Color kLabelColour{0.86f, 0.84f, 1.0f, 1};
constexpr Color kTrackColour{0.3f, 0.27f, 0.45f, 1};
constexpr Color kOnColour{0.35f, 0.8f, 0.6f, 1};
constexpr Box kTitle{90, 30, 900, 120};
constexpr Box kItems{0, 190, 1080, 900};
constexpr float kRowStep = 170;
constexpr Box kRowBack{60, 0, 960, 150};
constexpr Box kRowLabel{40, 0, 620, 150};
constexpr Box kSwitch{760, 33, Setting::kSwitchFill, 84};
constexpr Box kKnob{0, 0, 84, 84};
constexpr Box kArrow{880, 55, 30, 40};
constexpr Box kVersionLabel{100, 1080, 440, 80};
constexpr Box kVersion{540, 1080, 440, 80};
constexpr Box kBack{30, 30, 120, 110};
constexpr Box kAboutText{90, 200, 900, 700};
constexpr Box kCredits{90, 950, 900, 500};

// One row of the list: a full-width node (slid as a whole), its back and its label.
Node& Row(Node& items, int i, const char* name, const char* key) {
  Node& row = hall_ui::Place(items, name, {0, kRowStep * static_cast<float>(i), kItems.w, kRowBack.h});
  Node& back = hall_ui::Place(row, "Back", kRowBack);
  back.add_component<engine::Image>().color = kRowColour;
  hall_ui::FitOneLine(hall_ui::Label(back, "Label", kRowLabel, key, 46, TextAnchor::MiddleLeft, kLabelColour), 24);
  return back;
}

// A switch: the track, its coloured fill (child 0) and the knob (child 1).
Node& Switch(Node& back) {
  Node& track = hall_ui::Place(back, "Switch", kSwitch);
  track.add_component<engine::Image>().color = kTrackColour;
  hall_ui::Place(track, "On", {0, 0, kSwitch.w, kSwitch.h}).add_component<engine::Image>().color = kOnColour;
  hall_ui::Place(track, "Knob", kKnob).add_component<engine::Image>().color = Color::white();
  track.add_component<engine::Button>();
  return track;
}

// A row that opens something: the whole row is the button, with an arrow on the right.
engine::Button& Entry(Node& back) {
  auto& arrow = hall_ui::Icon(back, "Arrow", kArrow, hall_ui::IconPath("back"), kLabelColour);
  auto& rt = engine::rect_transform_of(arrow.node());
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position({kArrow.x + kArrow.w / 2, -kArrow.y - kArrow.h / 2});
  rt.set_rotation_deg(180);  // the back arrow turned round: "opens"
  return back.add_component<engine::Button>();
}

Node& ListPage(Node& panel, Setting& setting) {
  Node& list = hall_ui::Fill(panel, "settinglist");
  hall_ui::FitOneLine(hall_ui::Label(list, "Title", kTitle, "Settings", 72, TextAnchor::MiddleCenter), 36);
  Node& items = hall_ui::Place(list, "Items", kItems);
  setting.vibBtn = Switch(Row(items, 0, "VibrateRow", "Vibration")).ref();
  setting.seBtn = Switch(Row(items, 1, "SoundRow", "Sound Effects")).ref();
  Entry(Row(items, 2, "LanguageRow", "Language")).on_click.add([&setting] { setting.ClickLanguage(); });
  Entry(Row(items, 3, "AboutRow", "About")).on_click.add([&setting] { setting.ClickAbout(); });
  Node& rate = Row(items, 4, "RateRow", "Rate Us");
  Entry(rate);
  setting.RatingUs = rate.ref();
  hall_ui::Label(list, "VersionLabel", kVersionLabel, "Version", 40, TextAnchor::MiddleLeft, kLabelColour);
  setting.version = &hall_ui::Label(list, "Version", kVersion, "", 40, TextAnchor::MiddleRight, kLabelColour);
  return list;
}

Node& AboutPage(Node& panel, Setting& setting) {
  Node& about = hall_ui::Fill(panel, "about");
  hall_ui::FitOneLine(hall_ui::Label(about, "Title", kTitle, "About", 72, TextAnchor::MiddleCenter), 36);
  Node& back = hall_ui::Place(about, "Back", kBack);
  back.add_component<engine::Image>().color = {1, 1, 1, 0.12f};
  hall_ui::Icon(back, "Icon", {20, 15, kBack.w - 40, kBack.h - 30}, hall_ui::IconPath("back"));
  back.add_component<engine::Button>().on_click.add([&setting] { setting.ClickReturn(); });
  hall_ui::Label(about, "AboutText", kAboutText, "About text", 44, TextAnchor::UpperLeft, kLabelColour);
  hall_ui::Label(about, "Credits", kCredits, "Credits text", 36, TextAnchor::UpperLeft, kLabelColour);
  about.set_active(false);
  return about;
}

}  // namespace

Setting& BuildSettingPanel(Node& pages) {
  Node& panel = hall_ui::Fill(pages, "SettingPanel");
  panel.add_component<engine::CanvasGroup>();
  panel.set_active(false);
  // Added while the panel is hidden: it wakes when the tab first shows it, pages wired by then.
  auto& setting = panel.add_component<Setting>();
  setting.settinglist = ListPage(panel, setting).ref();
  setting.about = AboutPage(panel, setting).ref();
  return setting;
}

}  // namespace cadenza
