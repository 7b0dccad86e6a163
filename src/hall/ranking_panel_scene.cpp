/*
 * Builds the ranking panel's node tree in code and hands its parts to a RankingList. Small helpers
 * create images, texts, language-keyed texts and recycling lists from rectangles; the Make
 * functions are templates the lists use for their rows and cells, and the Build functions lay out
 * one region each and store pointers to it in the RankingList. BuildRankingPanel runs them under a
 * hidden panel, so the component finds its parts in place when it first wakes.
 */
#include "src/hall/ranking_panel_scene.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/avatar_list.hpp"
#include "src/hall/country_list.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/hall/ranking_ui_item.hpp"
#include "src/hall/ui_list.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/ui/circle_rotate_z.hpp"
#include "src/ui/text_gradient.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::TextAnchor;
using L = RankingLayout;

constexpr Color kRowText{0.12f, 0.12f, 0.2f, 1};
constexpr Color kGold{1.0f, 0.80f, 0.25f, 1};
constexpr Color kCardBg{0.24f, 0.18f, 0.48f, 1};
constexpr Color kShade{0.06f, 0.05f, 0.14f, 1};
constexpr Color kLight{0.86f, 0.84f, 1.0f, 1};
constexpr Color kHint{1.0f, 0.3f, 0.35f, 1};
// BuildTabs also hands this pair to the RankingList, so the tint set at build time and the one
// Bind applies later agree.
constexpr Color kTabOn{1, 1, 1, 1};
constexpr Color kTabOff{1, 1, 1, 0.12f};
constexpr const char* kRowBg = "res:09主界面+搜索/歌曲列表/默认";
constexpr const char* kStar = "res:09主界面+搜索/歌曲列表/星星有色";

engine::Image& image(Node& parent, const char* name, Rect r, Color c, const std::string& texture = {}) {
  auto& img = engine::add_child_in_rect(parent, name, r).add_component<engine::Image>();
  img.color = c;
  img.sprite.texture = texture;
  return img;
}

// `size` is the largest size used: a text that does not fit shrinks to half of it at most, so 44
// may go down to 22.
engine::Text& text(Node& parent, const char* name, Rect r, std::string s, int size, TextAnchor align, Color c) {
  auto& t = engine::add_child_in_rect(parent, name, r).add_component<engine::Text>(std::move(s));
  t.font_size = size;
  t.alignment = align;
  t.color = c;
  t.best_fit = true;
  t.best_fit_min = size / 2;
  t.best_fit_max = size;
  return t;
}

// A text shown in the player's language: `key` looked up in the language table.
SetTextStr& keyed(Node& parent, const char* name, Rect r, const std::string& key, int size, TextAnchor align,
                  Color c) {
  // The key doubles as the initial text; SetTextStr gets this Text as its target through
  // m_Content.
  engine::Text& t = text(parent, name, r, key, size, align, c);
  auto& k = t.node().add_component<SetTextStr>();
  k.Key = key;
  k.m_Content = &t;
  return k;
}

// A child that covers its parent: with anchors on opposite corners and no size delta it follows
// the parent's size, so no rectangle is needed.
Node& fill(Node& parent, const char* name) {
  Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  return n;
}

// A clipped vertical recycling list over `r`, `columns` cells of `cell` per line.
UIList& scroll_list(Node& parent, const char* name, Rect r, engine::Vec2 cell, int columns) {
  Node& view = engine::add_child_in_rect(parent, name, r);
  view.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes drags
  view.add_component<engine::RectMask>();
  auto& scroll = view.add_component<engine::ScrollView>();
  scroll.horizontal = false;
  scroll.scroll_sensitivity = cell.y;
  Node& content = view.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  // Anchor and pivot both sit at the top left, so the content keeps its upper edge in place and
  // grows downwards as rows are added.
  crt.set_anchors({0, 1}, {0, 1});
  crt.set_pivot({0, 1});
  scroll.content = &crt;
  auto& list = content.add_component<UIList>();
  list.ViewPort = &engine::rect_transform_of(view);
  list.StartAxis = 1;
  list.CellSize = cell;
  list.ConstraintCount = columns;
  // Centres the columns by splitting the width left over. The board list has 1080 - 1000, so 40 on
  // each side; the avatar grid has 1000 - 4 × 240, so 20; the country list fills its 880 exactly
  // and gets 0. `columns` cells must fit into the width, or the padding turns negative.
  const float side = (r.width - cell.x * static_cast<float>(columns)) / 2;
  list.Padding = {side, side, 10, 10};
  return list;
}

engine::Image& hint(Node& parent, Rect r) { return image(parent, "Hint", r, kHint); }

}  // namespace

UIComponent& MakeRankingRow(Node& parent) {
  Node& row = parent.add_child("RankingUnit");
  row.set_active(false);  // wakes when the list first shows it, with its parts set
  // The cell is taller than the visible row by the gap: 150 + 14 = 164. Shifting the parts up by
  // half the gap leaves 7 free below and 7 above, so neighbouring rows stand 14 apart.
  // BuildBoardArea must give the list this same cell size.
  engine::rect_transform_of(row).set_size_delta({L::kRow.x, L::kRow.y + L::kRowGap});
  const float y = L::kRowGap / 2;
  // Added before the background and 6 units larger on every side, so only a gold rim shows around
  // it.
  auto& frame = image(row, "VipFrame", {-6, y - 6, L::kRow.x + 12, L::kRow.y + 12}, kGold);
  image(row, "Background", {0, y, L::kRow.x, L::kRow.y}, Color::white(), kRowBg);
  auto& item = row.add_component<RankingUIItem>();
  item.top3Effect = &image(row, "Top3Effect", {12, y + 3, 144, 144}, item.fstColor);
  item.top3 = &image(row, "Top3", {30, y + 21, 108, 108}, Color::white());
  item.rankingText = &text(row, "RankingText", {20, y, 128, L::kRow.y}, "", 52, TextAnchor::MiddleCenter, kRowText);
  item.avatar = &image(row, "Avatar", {160, y + 15, 120, 120}, Color::white(), RankingUIItem::kNoAvatar);
  item.country = &image(row, "Country", {300, y + 22, 72, 54}, Color::white());
  item.username = &text(row, "UserName", {300, y + 82, 420, 60}, "", 44, TextAnchor::MiddleLeft, kRowText);
  // Has to sit on the name's own node, because RankingUIItem::Prepare looks for the gradient
  // there.
  auto& gradient = item.username->node().add_component<TextGradient>();
  gradient.useAlternateColors = true;
  item.score = &text(row, "Score", {390, y + 22, 520, 54}, "", 40, TextAnchor::MiddleRight, {0.4f, 0.4f, 0.5f, 1});
  auto& badge = image(row, "VipBadge", {930, y + 51, 48, 48}, Color::white(), kStar);
  // ShowHighlight shows these and hides `icon`, or the reverse. Badge and icon share one centre
  // (930 + 24 and 942 + 12 are both 954), so one appears to replace the other in place.
  item.vipElements = {frame.node().ref(), badge.node().ref()};
  item.icon = image(row, "Icon", {942, y + 63, 24, 24}, {0.72f, 0.72f, 0.8f, 1}).node().ref();
  return item;
}

UIComponent& MakeCountryRow(Node& parent) {
  Node& row = parent.add_child("CountryUnit");
  // Hidden like a board row, so the unit does not wake before its flag, label and button are set.
  row.set_active(false);
  engine::rect_transform_of(row).set_size_delta(L::kCountryRow);
  image(row, "Background", {0, 5, L::kCountryRow.x, L::kCountryRow.y - 10}, {1, 1, 1, 0.08f});
  auto& unit = row.add_component<CountryUnit>();
  unit.flag = &image(row, "Flag", {24, 19, 96, 72}, Color::white());
  // Starts at 150, right of the flag, and ends at 860, which leaves 20 free at the row's right
  // edge. The key stays empty in the template, since it depends on the country shown.
  unit.label = &keyed(row, "Name", {150, 0, L::kCountryRow.x - 170, L::kCountryRow.y}, "", 42,
                      TextAnchor::MiddleLeft, Color::white());
  unit.button = &row.add_component<engine::Button>();
  return unit;
}

UIComponent& MakeAvatarCell(Node& parent) {
  Node& cell = parent.add_child("AvatarUnit");
  cell.set_active(false);
  engine::rect_transform_of(cell).set_size_delta({L::kAvatarCell, L::kAvatarCell});
  auto& unit = cell.add_component<AvatarUnit>();
  // Inset by 15 on each side: a 210 square in a 240 cell, so neighbouring covers stand 30 apart.
  unit.cover = &image(cell, "Cover", {15, 15, L::kAvatarCell - 30, L::kAvatarCell - 30}, Color::white());
  unit.button = &cell.add_component<engine::Button>();
  return unit;
}

namespace {

void BuildTabs(Node& panel, RankingList& list) {
  static constexpr std::array<std::pair<const char*, const char*>, 3> kTabs = {
      {{"All", "All Time"}, {"Week", "Weekly"}, {"Month", "Monthly"}}};
  Node& row = engine::add_child_in_rect(panel, "Tabs", L::kTabs);
  // Two gaps of 20 are taken off before dividing: (1000 - 40) / 3 = 320. The tabs start at 0, 340
  // and 680, and the last one ends at 1000, the row's full width.
  const float w = (L::kTabs.width - 40) / 3;
  list.tabOn = kTabOn;
  list.tabOff = kTabOff;
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    // The first tab starts lit because RankingList::listType starts as "All".
    auto& bg =
        image(row, kTabs[i].first, {static_cast<float>(i) * (w + 20), 0, w, L::kTabs.height}, i ? kTabOff : kTabOn);
    keyed(bg.node(), "Label", {0, 0, w, L::kTabs.height}, kTabs[i].second, 44, TextAnchor::MiddleCenter,
          {0.55f, 0.45f, 1, 1});
    // Bind compares this string with listType to choose the tint, so it must be the board type and
    // not the label's language key.
    list.tabImages.emplace_back(kTabs[i].first, &bg);
    // The type is copied into the handler, while `list` is held by reference; it lives on the
    // panel above these buttons.
    bg.node().add_component<engine::Button>().on_click.add(
        [&list, type = std::string(kTabs[i].first)] { list.ClickPanel(type); });
  }
}

void BuildBoardArea(Node& panel, RankingList& list) {
  // The same key Bind sets for the all-time board, so the title is right before the first build
  // ends.
  list.title = &keyed(panel, "Title", L::kTitle, "Global Leaderboard", 56, TextAnchor::MiddleCenter, Color::white());
  list.uiList = &scroll_list(panel, "RankingListView", L::kList, {L::kRow.x, L::kRow.y + L::kRowGap}, 1);
  list.usersUnitPrefab = &MakeRankingRow;
  // The loading and empty states cover the same rectangle as the list and start hidden;
  // RankingList::Build switches them through the stored node references.
  Node& loading = engine::add_child_in_rect(panel, "Loading", L::kList);
  image(loading, "Spinner", {490, 760, 100, 100}, kGold).node().add_component<CircleRotateZ>();
  keyed(loading, "Text", {240, 620, 600, 100}, "Loading", 44, TextAnchor::MiddleCenter, kLight);
  loading.set_active(false);
  list.loadingobj = loading.ref();
  Node& empty = engine::add_child_in_rect(panel, "Empty", L::kList);
  keyed(empty, "Text", {90, 620, 900, 200}, "Leaderboard unavailable", 44, TextAnchor::MiddleCenter, kLight);
  empty.set_active(false);
  list.emptyobj = empty.ref();
}

void BuildCard(Node& panel, RankingList& list) {
  // The name matters: RankingUIItem::awake connects the buttons and the name field only on a node
  // called kCardName.
  Node& card = engine::add_child_in_rect(panel, RankingUIItem::kCardName, L::kCard);
  auto& frame = image(card, "VipFrame", {-6, -6, L::kCard.width + 12, L::kCard.height + 12}, kGold);
  image(card, "Background", {0, 0, L::kCard.width, L::kCard.height}, kCardBg);
  auto& item = card.add_component<RankingUIItem>();
  keyed(card, "StandingLabel", {20, 170, 260, 60}, "Global top", 32, TextAnchor::MiddleCenter, kLight);
  item.rankingText = &text(card, "RankingText", {20, 50, 260, 110}, "", 68, TextAnchor::MiddleCenter, kGold);
  item.avatar = &image(card, "Avatar", {300, 40, 170, 170}, Color::white(), RankingUIItem::kNoAvatar);
  item.avatarBtn = &item.avatar->node().add_component<engine::Button>();
  // The hint dots sit on the upper right corner of the control they mark. The avatar ends at 470,
  // 210 and this dot is centred on 466, 206.
  item.forAvatar = &hint(card, {452, 192, 28, 28});
  item.country = &image(card, "Country", {500, 150, 96, 72}, Color::white());
  item.countryBtn = &item.country->node().add_component<engine::Button>();
  item.forCountry = &hint(card, {580, 206, 26, 26});
  auto& field = image(card, "NameInput", {500, 30, 360, 96}, {1, 1, 1, 0.14f});
  item.username = &text(field.node(), "UserName", {16, 0, 328, 96}, "", 44, TextAnchor::MiddleLeft, Color::white());
  item.username->node().add_component<TextGradient>().useAlternateColors = true;
  item.nameInput = &field.node().add_component<engine::InputField>();
  // The field edits the same Text that shows the player's name, so typing and display share one
  // label.
  item.nameInput->text_component = item.username;
  item.nameInput->character_limit = 16;
  auto& edit = image(card, "EditName", {875, 30, 105, 96}, {1, 1, 1, 0.22f});
  keyed(edit.node(), "Label", {0, 0, 105, 96}, "Name", 34, TextAnchor::MiddleCenter, Color::white());
  item.userBtn = &edit.node().add_component<engine::Button>();
  item.forUserName = &hint(card, {962, 112, 26, 26});
  item.score = &text(card, "Score", {620, 150, 360, 72}, "", 48, TextAnchor::MiddleRight, Color::white());
  // The card has a frame but no badge or plain icon, which leaves `icon` unset; ShowHighlight
  // copes with that.
  item.vipElements = {frame.node().ref()};
  // Where Play starts the slide: the card's centre, 40 + 500 = 540, plus one panel width gives
  // 1620. The card's left edge is then at 1120, beyond the panel's 1080, so it enters from outside
  // on the right.
  item.posx = L::kCard.x + L::kCard.width / 2 + L::kWidth;
  list.selfUnit = &item;
}

// The picker frame: shade, title, close button; returns the picker node.
Node& picker(Node& panel, const char* name, const char* titleKey) {
  Node& p = fill(panel, name);
  p.add_component<engine::Image>().color = kShade;  // also keeps taps off the board below
  keyed(p, "Title", {40, 1830, 800, 110}, titleKey, 52, TextAnchor::MiddleLeft, Color::white());
  auto& close = image(p, "Close", {860, 1840, 180, 100}, {1, 1, 1, 0.18f});
  keyed(close.node(), "Label", {0, 0, 180, 100}, "Close", 38, TextAnchor::MiddleCenter, Color::white());
  // `p` can be held by reference because the button is a descendant of that node and does not
  // outlive it.
  close.node().add_component<engine::Button>().on_click.add([&p] { p.set_active(false); });
  return p;
}

void BuildCountryPicker(Node& panel, RankingList& list) {
  Node& p = picker(panel, "CountryPicker", "Choose a country");
  UIList& rows = scroll_list(p, "CountryListView", L::kPickerList, L::kCountryRow, 1);
  auto& countries = rows.node().add_component<CountryList>();
  countries.uiList = &rows;
  countries.rowTemplate = &MakeCountryRow;
  const float h = L::kPickerIndex.height / 26;
  for (int j = 0; j < 26; ++j) {
    // Rectangles are placed by their lower edge with y pointing up, so the letters count down from
    // the top. Each is 1760 / 26, about 67.7 high: A sits at about 1732 and Z at 40.
    const float y = L::kPickerIndex.y + L::kPickerIndex.height - static_cast<float>(j + 1) * h;
    Node& b = engine::add_child_in_rect(p, "Index", {L::kPickerIndex.x, y, L::kPickerIndex.width, h});
    b.add_component<engine::Image>().color = {0, 0, 0, 0};
    text(b, "Letter", {0, 0, L::kPickerIndex.width, h}, std::string(1, static_cast<char>('A' + j)), 38,
         TextAnchor::MiddleCenter, kGold);
    // Pushed from A to Z, because RankingList::LabelIndex derives a button's letter from its
    // position in this vector.
    list.indexButtons.push_back(&b.add_component<engine::Button>());
  }
  list.clist = &countries;
  list.clistObj = p.ref();
  // RankingUIItem::ClickCountry shows the picker again through clistObj.
  p.set_active(false);
}

void BuildAvatarPicker(Node& panel, RankingList& list) {
  Node& p = picker(panel, "AvatarPicker", "Choose an avatar");
  // The last two arguments mean square cells, four to a line.
  UIList& grid = scroll_list(p, "AvatarListView", {40, 40, 1000, 1760}, {L::kAvatarCell, L::kAvatarCell}, 4);
  auto& avatars = grid.node().add_component<AvatarList>();
  avatars.uiList = &grid;
  avatars.cellTemplate = &MakeAvatarCell;
  list.alist = &avatars;
  list.alistObj = p.ref();
  p.set_active(false);
}

}  // namespace

Node& BuildRankingPanel(Node& pages) {
  Node& panel = fill(pages, "RankingPanel");
  // Built hidden: every part wakes with the panel, the first time its tab is chosen.
  panel.set_active(false);
  panel.add_component<engine::CanvasGroup>();
  auto& list = panel.add_component<RankingList>();
  // The regions are filled while the panel is still hidden, because RankingList::awake already
  // uses the card, the index buttons and the country picker. The pickers come last so that they
  // lie over the board and the card.
  BuildTabs(panel, list);
  BuildBoardArea(panel, list);
  BuildCard(panel, list);
  BuildCountryPicker(panel, list);
  BuildAvatarPicker(panel, list);
  return panel;
}

}  // namespace cadenza
