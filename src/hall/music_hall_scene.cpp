#include "src/hall/music_hall_scene.hpp"

#include <string>
#include <utility>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/list_keys.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/skin.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/hall/ui_banner_cell.hpp"
#include "src/hall/ui_list.hpp"
#include "src/ui/size_manager.hpp"

namespace cadenza {

namespace {

using engine::Node;
using engine::RectTransform;
using engine::Vec2;

// A node anchored to its parent's top-left corner: (x, y) is its top-left offset, y downwards.
Node& place(Node& parent, const char* name, float x, float y, float w, float h) {
  Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 1}, {0, 1});
  rt.set_pivot({0, 1});
  rt.set_anchored_position({x, -y});
  rt.set_size_delta({w, h});
  return n;
}

Node& fill(Node& parent, const char* name) {
  Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  return n;
}

engine::Text& label(Node& parent, const char* name, float x, float y, float w, float h, std::string s, int size,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
  auto& t = place(parent, name, x, y, w, h).add_component<engine::Text>(std::move(s));
  t.font_size = size;
  t.alignment = align;
  return t;
}

}  // namespace

UIComponent& MakeMusicRow(Node& parent) {
  Node& row = parent.add_child("MusicItem");
  auto& bg = row.add_component<engine::Image>();
  bg.color = {1, 1, 1, 0.95f};
  // The keyboard focus: a bar down the row's left edge.
  Node& focus = place(row, "Focus", 0, 0, 14, HallLayout::kRowHeight);
  focus.add_component<engine::Image>().color = {1, 0.78f, 0.2f, 1};
  focus.set_active(false);
  Node& cover = place(row, "Albumicon", 24, 15, 180, 180);
  cover.add_component<engine::Image>();
  Node& preview = fill(cover, "Playbtn");
  preview.add_component<engine::Image>().color = {0, 0, 0, 0.25f};
  preview.add_component<engine::Button>();
  Node& playing = fill(cover, "Playing");
  playing.add_component<engine::Image>().color = {0.1f, 0.1f, 0.2f, 0.55f};
  label(playing, "Text", 0, 60, 180, 60, "Loading…", 30, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 1};
  playing.find("Text")->set_active(false);
  playing.set_active(false);
  auto& title = label(row, "musicName", 230, 30, 370, 70, "", 46);
  title.color = {0.12f, 0.12f, 0.2f, 1};
  auto& singer = label(row, "singerName", 230, 105, 370, 50, "", 34);
  singer.color = {0.4f, 0.4f, 0.5f, 1};
  // Long titles and names shrink to fit the row instead of being cut.
  for (auto [text, smallest] : {std::pair{&title, 24}, std::pair{&singer, 22}}) {
    text->best_fit = true;
    text->best_fit_min = smallest;
    text->best_fit_max = text->font_size;
  }
  auto& diff = label(row, "afterDifficulty", 230, 150, 200, 44, "", 30);
  Node& badge = place(row, "Addtional", 470, 150, 120, 44);
  badge.add_component<engine::Image>();
  Node& unlocked = place(row, "afterunlock", 600, 0, 400, 210);
  for (int i = 0; i < 3; ++i)
    place(unlocked, ("Star" + std::to_string(i + 1)).c_str(), 20.0f + 62.0f * static_cast<float>(i), 40, 56, 56)
        .add_component<engine::Image>();
  Node& play = place(unlocked, "Playbtn", 210, 55, 170, 100);
  play.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 1};
  play.add_component<engine::Button>();
  label(play, "Label", 0, 0, 170, 100, "Play", 40, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 1};
  Node& effect = place(cover, "playEffect", 0, 150, 180, 30);
  effect.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 0.9f};
  effect.set_active(false);
  auto& item = row.add_component<MusicUIItem>();
  item.afterDifficulty = &diff;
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

namespace {

// A vertical recycling list in a scroll view filling `area`.
UIList& make_list(Node& area, const char* name) {
  Node& view = fill(area, name);
  auto& scroll = view.add_component<engine::ScrollView>();
  view.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes drags
  Node& content = view.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  crt.set_anchors({0, 1}, {0, 1});
  crt.set_pivot({0, 1});
  scroll.content = &crt;
  scroll.horizontal = false;
  // A wheel notch moves one row.
  scroll.scroll_sensitivity = HallLayout::kRowHeight;
  auto& list = content.add_component<UIList>();
  list.ViewPort = &engine::rect_transform_of(view);
  list.StartAxis = 1;
  list.CellSize = {HallLayout::kRowWidth, HallLayout::kRowHeight};
  list.Padding = {40, 40, 10, 40};
  list.ExtraSize = static_cast<std::int32_t>(HallLayout::kBannerExtra);
  content.add_component<ListKeys>();
  return list;
}

Node& coming_soon(Node& parent, const char* name, const char* what) {
  Node& p = fill(parent, name);
  p.add_component<engine::CanvasGroup>();
  label(p, "Title", 90, 900, 900, 120, what, 72, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 1};
  label(p, "Notice", 90, 1040, 900, 100, "Coming soon", 52, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 0.7f};
  p.set_active(false);
  return p;
}

}  // namespace

void BuildMusicHallScene(engine::Scene& scene) {
  Node& canvasNode = scene.create("Canvas");
  canvasNode.set_tag("Canvas");
  canvasNode.add_component<engine::Canvas>();
  auto& canvasRt = engine::rect_transform_of(canvasNode);
  fill(canvasNode, "Background").add_component<engine::Image>().color = {0.09f, 0.07f, 0.2f, 1};

  // Pages below the top bar.
  Node& pages = fill(canvasNode, "Pages");
  engine::rect_transform_of(pages).set_offset_max({0, -HallLayout::kListTop});
  Node& musicPage = fill(pages, "MusicPanel");
  musicPage.add_component<engine::CanvasGroup>();
  UIList& list = make_list(musicPage, "MusicList");
  auto& musicList = list.node().add_component<MusicList>();
  musicList.unitPrefab = &MakeMusicRow;
  musicList.bannerPrefab = &MakeHallBanner;
  musicList.canvas = &canvasRt;
  list.node().get_component<ListKeys>()->entry = [&musicList](std::int32_t i) { return musicList.EntryAt(i); };

  Node& searchPage = fill(pages, "SearchResult");
  UIList& results = make_list(searchPage, "ResultList");
  Node& noResult = place(searchPage, "NoResult", 40, 20, 1000, 80);
  auto& nr = noResult.add_component<engine::Text>("No songs found");
  nr.font_size = 44;
  nr.color = {1, 1, 1, 0.8f};
  nr.alignment = engine::TextAnchor::MiddleCenter;
  searchPage.set_active(false);

  // Skin panel: the carousel.
  Node& skinPage = fill(pages, "SkinPanel");
  skinPage.add_component<engine::CanvasGroup>();
  Node& carousel = place(skinPage, "Skin", 0, 200, 1080, 900);
  carousel.add_component<engine::Image>().color = {0, 0, 0, 0};
  // Anchored at the carousel's top centre: content x = -eledis * i centres element i.
  Node& skinContent = place(carousel, "Content", 0, 0, 252.9f * 4, 900);
  engine::rect_transform_of(skinContent).set_anchors({0.5f, 1}, {0.5f, 1});
  auto& skin = carousel.add_component<Skin>();
  skin.contentTransform = &engine::rect_transform_of(skinContent);
  for (int i = 0; i < 4; ++i) {
    const std::string member(SkinNameText(static_cast<SkinNameEnum>(i)));
    Node& el = place(skinContent, member.c_str(), 252.9f * static_cast<float>(i) - 120, 0, 240, 520);
    Node& glow = fill(el, "Highlight");
    glow.add_component<engine::Image>().color = {1, 0.9f, 0.5f, 0.35f};
    el.add_component<engine::Image>().sprite.texture = "res:皮肤/" + member + "/1/背景";
    Node& status = place(el, "Status", 0, 540, 240, 200);
    status.add_component<engine::CanvasGroup>();
    label(status, "Name", 0, 0, 240, 60, member, 36, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 1};
    auto& row = status.add_component<SkinUIItem>();
    Node& inUse = place(status, "InUse", 20, 70, 200, 60);
    label(inUse, "Text", 0, 0, 200, 60, "In use", 32, engine::TextAnchor::MiddleCenter).color = {0.5f, 1, 0.6f, 1};
    Node& use = place(status, "Use", 20, 70, 200, 80);
    use.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 1};
    use.add_component<engine::Button>().on_click.add([&skin, i] {
      skin.ClickOn(i);
      skin.Set(false);
    });
    label(use, "Text", 0, 0, 200, 80, "Use", 36, engine::TextAnchor::MiddleCenter).color = {1, 1, 1, 1};
    row.InUse = inUse.ref();
    row.Use = use.ref();
    el.add_component<engine::Button>().on_click.add([&skin, i] { skin.ClickOn(i); });
  }
  skinPage.set_active(false);

  Node& settingPage = coming_soon(pages, "SettingPanel", "Settings");
  Node& rankingPage = coming_soon(pages, "RankingPanel", "Ranking");

  // Top bar inside the safe area.
  Node& top = place(canvasNode, "TopItems", 0, 0, 1080, HallLayout::kTopBarHeight);
  Node& nav = place(top, "Navigation", 0, 0, 1080, 150);
  auto& tabs = canvasNode.add_component<TabPanel>();
  const struct {
    const char* name;
    const char* text;
    Node* panel;
  } kTabs[] = {{"music", "Songs", &musicPage}, {"skin", "Skins", &skinPage}, {"setting", "Settings", &settingPage},
               {"ranking", "Ranking", &rankingPage}};
  float x = 20;
  for (const auto& t : kTabs) {
    Node& b = place(nav, t.name, x, 20, 250, 110);
    auto& img = b.add_component<engine::Image>();
    img.color = {1, 1, 1, 0};
    img.sprite.texture = "";
    auto& text = label(b, "Label", 0, 0, 250, 110, t.text, 44, engine::TextAnchor::MiddleCenter);
    text.color = {0.55f, 0.45f, 1, 1};  // readable on the clear and on the chosen tab
    b.add_component<engine::Button>().on_click.add([&tabs, name = std::string(t.name)] { tabs.SwitchPanel(name); });
    tabs.tabs[t.name] = {t.panel->ref(), &img, &text};
    x += 260;
  }
  tabs.Highlight();
  Node& coinNode = place(top, "Coin", 40, 170, 300, 70);
  auto& coinText = coinNode.add_component<engine::Text>("0");
  coinText.font_size = 44;
  coinText.color = {1, 0.85f, 0.3f, 1};
  Node& starNode = place(top, "Star", 360, 170, 300, 70);
  auto& starText = starNode.add_component<engine::Text>("0");
  starText.font_size = 44;
  starText.color = {1, 1, 0.6f, 1};
  musicList.coin = &coinText;
  musicList.star = &starText;
  // Anchored at the bar's top-right corner, pivot at its centre: searching moves it to
  // x = -half the bar width, the middle of the bar.
  Node& field = place(top, "SearchInput", 0, 170, 360, 80);
  {
    auto& frt = engine::rect_transform_of(field);
    frt.set_anchors({1, 1}, {1, 1});
    frt.set_pivot({0.5f, 1});
    frt.set_anchored_position({-220, -170});
  }
  field.add_component<engine::Image>().color = {1, 1, 1, 0.9f};
  Node& fieldText = fill(field, "Text");
  auto& ft = fieldText.add_component<engine::Text>();
  ft.font_size = 36;
  ft.color = {0.1f, 0.1f, 0.2f, 1};
  auto& input = field.add_component<engine::InputField>();
  input.text_component = &ft;
  auto& search = field.add_component<SearchList>();
  search.searchResultPanel = searchPage.ref();
  search.mainList = musicPage.ref();
  search.panel = results.node().ref();
  search.uiList = &results;
  results.node().get_component<ListKeys>()->entry = [&search](std::int32_t i) { return search.EntryAt(i); };
  search.rowTemplate = &MakeMusicRow;
  search.text = noResult.ref();
  search.canvas = top.ref();
  search.recommTitle = [](Node& parent) -> UIComponent& {
    Node& h = parent.add_child("MostPopular");
    engine::rect_transform_of(h).set_size_delta({HallLayout::kRowWidth, 96});
    h.add_component<engine::Image>().color = {1, 1, 1, 0.15f};
    label(h, "Label", 20, 0, 960, 96, "Most popular", 44).color = {1, 1, 1, 1};
    place(h, "Albumicon", 880, 8, 80, 80).add_component<engine::Image>();
    return h.add_component<UIComponent>();
  };
  // The tab row stays put; only the search field slides out with the song page.
  tabs.toppanel = nullptr;
  tabs.searchInputfield = &engine::rect_transform_of(field);

  auto& sizes = canvasNode.add_component<SizeManager>();
  // The top bar keeps clear of notches and rounded corners.
  sizes.list.push_back(&engine::rect_transform_of(top));
}

void RegisterMusicHallScene(engine::Engine& engine) {
  // Rows reach the real loaders and the sound manager unless something was wired already.
  HallServices::InstallDefaults();
  engine.register_scene("MusicHall", &BuildMusicHallScene);
}

}  // namespace cadenza
