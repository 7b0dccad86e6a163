/*
 * Assembles the whole hall under one canvas: the song, search, skin, settings and ranking pages,
 * the top bar over them, and the full-screen language and player pages. Small builders create the
 * nodes and return references to the parts that others need; the scene function then wires these
 * together. The pages come before the bar, because the tabs and the search need both sides to
 * exist. Components keep pointers and references to one another, so the parts are meant to live
 * and go with the scene.
 */
#include "src/hall/music_hall_scene.hpp"

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/hall/language.hpp"
#include "src/hall/list_keys.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/player_center_page.hpp"
#include "src/hall/ranking_panel_scene.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/setting.hpp"
#include "src/hall/skin_panel.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/hall/ui_list.hpp"
#include "src/ui/size_manager.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::TextAnchor;
using hall_ui::Box;

// Layout of the hall (canvas 1080 × 2340; boxes from their parent's top-left, y down).
constexpr Color kBackground{0.09f, 0.07f, 0.2f, 1};
constexpr Color kTabColour{0.55f, 0.45f, 1, 1};  // readable on the clear and on the chosen tab
constexpr Color kCoinColour{1, 0.85f, 0.3f, 1};
constexpr Color kStarColour{1, 1, 0.6f, 1};
constexpr Box kTopBar{0, 0, 1080, HallLayout::kTopBarHeight};
constexpr Box kNavigation{0, 0, 1080, 150};
constexpr Box kTab{20, 20, 250, 110};  // the first tab; the others follow kTabStep apart
// The fourth tab starts at 20 + 3 × 260 = 800 and ends at 1050, inside the 1080 canvas. A fifth
// would not fit at this step.
constexpr float kTabStep = 260;
constexpr Box kTabIcon{12, 27, 56, 56};
constexpr Box kTabLabel{72, 0, 172, 110};
constexpr Box kCoin{40, 160, 220, 80};
constexpr Box kStar{270, 160, 220, 80};
constexpr Box kCounterIcon{0, 10, 60, 60};
constexpr Box kCounterText{70, 0, 150, 80};
constexpr Box kPlayerButton{500, 155, 110, 90};
constexpr Box kCaptionPanel{0, 255, 1080, 70};  // slides out with the song page
constexpr Box kCaption{40, 0, 300, 70};  // the width follows the text
constexpr Box kCaptionIcon{0, 10, 44, 50};
// The search field hangs from the bar's top-right corner by its top centre.
constexpr float kFieldRestX = -220, kFieldY = -165;
// At rest the field spans x 680 to 1040 of the 1080 bar, right of the player button, which ends at
// 610. It ends at y 245, just above the caption panel at 255.
constexpr engine::Vec2 kFieldSize{360, 80};
constexpr Box kFieldIcon{16, 14, 52, 52};
constexpr Box kFieldText{76, 0, 0, 80};  // width: the field's, less the icon
// Overlaps the coin counter's place, which is why the control starts out hidden.
constexpr Box kSearchBack{20, 155, 110, 90};
constexpr Box kNoResult{40, 20, 1000, 80};

// Plain references handed from builder to builder; the struct owns nothing.
struct MusicPage {
  Node& panel;
  MusicList& list;
};

struct SearchPage {
  Node& panel;
  UIList& results;
  Node& noResult;
};

struct TopBar {
  Node& bar;
  Node& navigation;
  Node& captionPanel;
  engine::Text& caption;
  engine::Text& coin;
  engine::Text& star;
  Node& playerButton;
  Node& field;
  Node& back;
};

// A vertical recycling list in a scroll view filling `area`.
UIList& SongList(Node& area, const char* name) {
  Node& view = hall_ui::Fill(area, name);
  auto& scroll = view.add_component<engine::ScrollView>();
  view.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes drags
  Node& content = view.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  // Anchored and pivoted at the top-left, the content grows downwards as rows are added, and its
  // first row stays at the top edge.
  crt.set_anchors({0, 1}, {0, 1});
  crt.set_pivot({0, 1});
  scroll.content = &crt;
  scroll.horizontal = false;
  // A wheel notch moves one row.
  scroll.scroll_sensitivity = HallLayout::kRowHeight;
  auto& list = content.add_component<UIList>();
  list.ViewPort = &engine::rect_transform_of(view);
  // 1 is the value ListKeys reads as vertical, so a page of keys is measured by row height rather
  // than width.
  list.StartAxis = 1;
  list.CellSize = {HallLayout::kRowWidth, HallLayout::kRowHeight};
  list.Padding = {40, 40, 10, 40};
  list.ExtraSize = static_cast<std::int32_t>(HallLayout::kBannerExtra);
  // Still without its entry function, so it finds no song and moves nothing until the caller sets
  // one.
  content.add_component<ListKeys>();
  return list;
}

MusicPage BuildMusicPage(Node& pages, engine::RectTransform& canvas) {
  Node& panel = hall_ui::Fill(pages, "MusicPanel");
  panel.add_component<engine::CanvasGroup>();
  UIList& list = SongList(panel, "MusicList");
  auto& musicList = list.node().add_component<MusicList>();
  musicList.unitPrefab = &MakeMusicRow;
  musicList.bannerPrefab = &MakeHallBanner;
  musicList.canvas = &canvas;
  musicList.searchFieldX = kFieldRestX;
  // The reference capture holds because the keys and the music list sit on the same node. SongList
  // has already added the ListKeys, so the lookup finds it.
  list.node().get_component<ListKeys>()->entry = [&musicList](std::int32_t i) { return musicList.EntryAt(i); };
  return {panel, musicList};
}

SearchPage BuildSearchPage(Node& pages) {
  Node& panel = hall_ui::Fill(pages, "SearchResult");
  UIList& results = SongList(panel, "ResultList");
  auto& caption = hall_ui::Label(panel, "NoResult", kNoResult, "No results", 44, TextAnchor::MiddleCenter,
                                 {1, 1, 1, 0.8f});
  // While hidden, its ListKeys ignores keys, and only the hall's own list answers them.
  panel.set_active(false);
  return {panel, results, caption.node()};
}

// Returns the number's text, empty for now, so that the caller can hand it to whatever fills it
// in.
engine::Text& Counter(Node& bar, const char* name, Box box, const char* icon, Color colour) {
  Node& group = hall_ui::Place(bar, name, box);
  hall_ui::Icon(group, "Icon", kCounterIcon, icon);
  return hall_ui::Label(group, "Text", kCounterText, "", 44, TextAnchor::MiddleLeft, colour);
}

// The search field: an icon, the typed text and its placeholder.
Node& SearchField(Node& bar) {
  Node& field = bar.add_child("SearchInput");
  auto& frt = engine::rect_transform_of(field);
  frt.set_anchors({1, 1}, {1, 1});
  // The top-centre pivot makes a wider field spread equally to both sides of its position, and
  // keeps its top edge in place.
  frt.set_pivot({0.5f, 1});
  frt.set_anchored_position({kFieldRestX, kFieldY});
  frt.set_size_delta(kFieldSize);
  field.add_component<engine::Image>().color = {1, 1, 1, 0.9f};
  hall_ui::Icon(field, "Icon", kFieldIcon, hall_ui::IconPath("search"), {0.35f, 0.3f, 0.55f, 1});
  // Both texts stretch with the field, which widens while searching.
  auto stretch = [&field](const char* name, const std::string& key, Color c) -> engine::Text& {
    auto& t = hall_ui::Label(field, name, kFieldText, key, 34, TextAnchor::MiddleLeft, c);
    auto& rt = engine::rect_transform_of(t.node());
    rt.set_anchors({0, 0}, {1, 1});
    // The left inset clears the icon: in the 360 wide field the text runs from 76 to 344. The
    // insets stay fixed while the field widens, so the text gains all the extra width.
    rt.set_offset_min({kFieldText.x, 0});
    rt.set_offset_max({-16, 0});
    return hall_ui::FitOneLine(t, 18);
  };
  auto& input = field.add_component<engine::InputField>();
  input.text_component = &stretch("Text", "", {0.1f, 0.1f, 0.2f, 1});
  input.placeholder = &stretch("Placeholder", "Search", {0.4f, 0.4f, 0.5f, 1});
  return field;
}

// The list caption: a note and the list's name in a pill as wide as they are.
engine::Text& ListCaption(Node& panel) {
  Node& pill = hall_ui::Place(panel, "Caption", kCaption);
  pill.add_component<engine::Image>().color = {1, 1, 1, 0.1f};
  auto& row = pill.add_component<engine::HorizontalLayoutGroup>();
  row.padding = {24, 28, 0, 0};
  row.spacing = 12;
  row.child_alignment = TextAnchor::MiddleLeft;
  // The group sets its children's widths from their preferred sizes, and the fitter below then
  // sizes the pill to the total. A caption 180 wide gives 24 + 44 + 12 + 180 + 28 = 288.
  row.child_control_width = true;
  pill.add_component<engine::ContentSizeFitter>().horizontal_fit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto& note = hall_ui::Icon(pill, "Icon", kCaptionIcon, hall_ui::IconPath("music"), {1, 1, 1, 0.85f});
  // Fixes the icon's share of the row, so that the layout takes 44 × 50 rather than the picture's
  // own size.
  auto& size = note.node().add_component<engine::LayoutElement>();
  size.preferred_width = kCaptionIcon.w;
  size.preferred_height = kCaptionIcon.h;
  auto& caption = hall_ui::Label(pill, "AllsongText", {0, 0, 0, kCaption.h}, "All Songs", 40, TextAnchor::MiddleLeft,
                                 {1, 1, 1, 0.85f});
  caption.horizontal_overflow = engine::HorizontalWrapMode::Overflow;  // the pill widens instead
  return caption;
}

Node& IconButton(Node& bar, const char* name, Box box, const char* icon) {
  Node& b = hall_ui::Place(bar, name, box);
  b.add_component<engine::Image>().color = {1, 1, 1, 0.12f};
  b.add_component<engine::Button>();
  // Insets of 20 at the sides and 10 above and below turn the 110 × 90 buttons into a square 70 ×
  // 70 icon.
  hall_ui::Icon(b, "Icon", {20, 10, box.w - 40, box.h - 20}, hall_ui::IconPath(icon));
  return b;
}

TopBar BuildTopBar(Node& canvas) {
  Node& bar = hall_ui::Place(canvas, "TopItems", kTopBar);
  Node& navigation = hall_ui::Place(bar, "Navigation", kNavigation);
  engine::Text& coin = Counter(bar, "Coin", kCoin, "04游戏界面/金币", kCoinColour);
  engine::Text& star = Counter(bar, "Star", kStar, "04游戏界面/顶部星星-有色", kStarColour);
  Node& player = IconButton(bar, "PlayerCenter", kPlayerButton, "player");
  Node& captionPanel = hall_ui::Place(bar, "TopPanel", kCaptionPanel);
  engine::Text& caption = ListCaption(captionPanel);
  Node& field = SearchField(bar);
  Node& back = IconButton(bar, "SearchBack", kSearchBack, "back");
  // Its button is connected later in WireSearch, which also hands the node to the search as its
  // back control.
  back.set_active(false);
  return {bar, navigation, captionPanel, caption, coin, star, player, field, back};
}

// The four tabs, each an icon that turns and a label, over the row of pages.
void BuildTabs(Node& navigation, TabPanel& tabs, Node& music, Node& skin, Node& setting, Node& ranking) {
  // One name serves as node name, icon name, key in the tab map and argument of SwitchPanel, so
  // changing it affects all four. The second string is the label's text.
  const struct {
    const char* name;
    const char* key;
    Node* panel;
  } kTabs[] = {{"music", "Songs", &music}, {"skin", "Skins", &skin}, {"setting", "Settings", &setting},
               {"ranking", "Leaderboard", &ranking}};
  float x = kTab.x;
  for (const auto& t : kTabs) {
    Node& b = hall_ui::Place(navigation, t.name, {x, kTab.y, kTab.w, kTab.h});
    auto& img = b.add_component<engine::Image>();
    // Fully clear, yet present: the tab panel receives this image along with the label and the
    // icon.
    img.color = {1, 1, 1, 0};
    auto& icon = hall_ui::Icon(b, "Icon", kTabIcon, hall_ui::IconPath(t.name), kTabColour);
    icon.node().add_component<TabButton>();
    engine::rect_transform_of(icon.node()).set_pivot({0.5f, 0.5f});
    // The pivot is at the centre so that the icon turns in place. The position must then name the
    // centre too: 12 + 28 = 40 across and -(27 + 28) = -55 down.
    engine::rect_transform_of(icon.node()).set_anchored_position({kTabIcon.x + kTabIcon.w / 2, -kTabIcon.y - kTabIcon.h / 2});
    auto& label =
        hall_ui::FitOneLine(hall_ui::Label(b, "Label", kTabLabel, t.key, 40, TextAnchor::MiddleCenter, kTabColour), 18);
    // The name is copied into the handler because the table is local to this function, while the
    // tab panel itself lives on in the scene.
    b.add_component<engine::Button>().on_click.add([&tabs, name = std::string(t.name)] { tabs.SwitchPanel(name); });
    tabs.tabs[t.name] = {t.panel->ref(), &img, &label, &icon};
    x += kTabStep;
  }
  // Called after the loop, when all four tabs are in the map.
  tabs.Highlight();
}

// Joins the search to nodes made by three other builders, so it must run after them. The structs
// passed in are the caller's locals; the handlers therefore capture only the search component,
// never the structs.
void WireSearch(SearchList& search, const SearchPage& page, const MusicPage& music, const TopBar& top) {
  search.searchResultPanel = page.panel.ref();
  search.mainList = music.panel.ref();
  search.panel = page.results.node().ref();
  search.uiList = &page.results;
  search.rowTemplate = &MakeMusicRow;
  search.recommTitle = &MakeRecommendHeader;
  search.text = page.noResult.ref();
  search.canvas = top.bar.ref();
  search.backControl = top.back.ref();
  page.results.node().get_component<ListKeys>()->entry = [&search](std::int32_t i) { return search.EntryAt(i); };
  // IconButton put the button on this node, so the lookup has one to find.
  top.back.get_component<engine::Button>()->on_click.add([&search] { search.EndSearch(); });
}

}  // namespace

void BuildMusicHallScene(engine::Scene& scene) {
  Node& canvasNode = scene.create("Canvas");
  canvasNode.set_tag("Canvas");
  canvasNode.add_component<engine::Canvas>();
  auto& canvasRt = engine::rect_transform_of(canvasNode);
  hall_ui::Fill(canvasNode, "Background").add_component<engine::Image>().color = kBackground;

  // Pages below the top bar.
  Node& pages = hall_ui::Fill(canvasNode, "Pages");
  // Lowers the top edge of the shared parent, so every page filling it starts below the bar
  // without an offset of its own.
  engine::rect_transform_of(pages).set_offset_max({0, -HallLayout::kListTop});
  const MusicPage music = BuildMusicPage(pages, canvasRt);
  const SearchPage searchPage = BuildSearchPage(pages);
  const SkinPanel skins = BuildSkinPanel(pages);
  Setting& setting = BuildSettingPanel(pages);
  Node& rankingPage = BuildRankingPanel(pages);

  const TopBar top = BuildTopBar(canvasNode);
  // The song page was built before the bar, so its list gets the counters and the caption only
  // now.
  music.list.coin = &top.coin;
  music.list.star = &top.star;
  music.list.AllsongText = &top.caption;
  auto& tabs = canvasNode.add_component<TabPanel>();
  BuildTabs(top.navigation, tabs, music.panel, skins.panel, setting.node(), rankingPage);
  // The caption slides out with the song page, the search field too; the tabs stay put.
  tabs.toppanel = &engine::rect_transform_of(top.captionPanel);
  tabs.searchInputfield = &engine::rect_transform_of(top.field);
  // The search component sits on the field's own node and reaches the result page, the song page
  // and the bar through what is wired here.
  WireSearch(top.field.add_component<SearchList>(), searchPage, music, top);

  // Pages over everything: the player center, and the language page it opens.
  HallSubPage& language = BuildLanguagePage(canvasNode, [&tabs] { tabs.SwitchPanel(tabs.Current()); });
  // The language page is built first because the player center takes it as an argument. After a
  // language choice its callback switches to the tab already current, which applies that tab
  // again.
  HallSubPage& player = BuildPlayerCenterPage(canvasNode, language);
  // A second way to the same language page, besides the player center.
  setting.hooks.OpenLanguage = [&language] { language.Open(); };
  top.playerButton.get_component<engine::Button>()->on_click.add([&player] { player.Open(); });

  auto& sizes = canvasNode.add_component<SizeManager>();
  // The top bar keeps clear of notches and rounded corners.
  sizes.list.push_back(&engine::rect_transform_of(top.bar));
}

// Services are put in place before the scene is registered, so the hall is not offered to the
// engine without them.
void RegisterMusicHallScene(engine::Engine& engine) {
  // Rows reach the real loaders and the sound manager unless something was wired already.
  HallServices::InstallDefaults();
  engine.register_scene("MusicHall", &BuildMusicHallScene);
}

}  // namespace cadenza
