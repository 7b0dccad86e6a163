/*
 * Turns the hall into a search page and back. `start` gathers the catalogue and the recommended
 * ids, StartSearch swaps the panels and raises `search`, and typed text reaches Searching, which
 * refills `infos` and rebinds the list. The list then calls OnInit for its rows, and EntryAt maps
 * a row index onto a result, the header or a recommendation. `infos` has to be up to date before
 * Rebind, because the row count is taken from its size there.
 */
#include "src/hall/search_list.hpp"

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. A string of
// blanks alone returns early, since substr would throw on npos.
std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  // For " ab " b is 1 and the last non-blank is at 2, so the length is 2 - 1 + 1 = 2.
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void set_shown(const engine::NodeRef& n, bool on) {
  if (n) n->set_active(on);
}

}  // namespace

std::vector<MusicInfoPtr> SearchList::Match(const std::vector<MusicInfoPtr>& catalogue, std::string_view query) {
  std::vector<MusicInfoPtr> out;
  const std::string_view q = trim(query);
  if (q.empty()) return out;
  for (const auto& info : catalogue)
    if (info && info->Contain(q)) out.push_back(info);
  return out;
}

void SearchList::start() {
  auto* gm = GameManager::Instance();
  if (gm && gm->musicCenter) {
    if (catalogue.empty())
      for (const auto& [id, info] : gm->musicCenter->MusicList_) catalogue.push_back(info);
    // Both lists are filled only while empty, so values set before start are kept. If the selector
    // yields no ids, the whole catalogue serves as recommendations below.
    if (songs.empty() && gm->musicCenter->NextSongSelector_) songs = gm->musicCenter->NextSongSelector_->RandomSongList();
  }
  if (songs.empty())
    for (const auto& info : catalogue) songs.push_back(info->musicId);
  auto& rt = engine::rect_transform_of(node());
  pos_x = rt.anchored_position().x;
  pos_y = rt.anchored_position().y;
  // The resting place is recorded before any Move: EndSearch slides back to xvalue, and both
  // slides hold pos_y.
  xvalue = pos_x;
  if (recommTitle && panel) {
    UIComponent& header = recommTitle(*panel.get());
    header.node().set_name("MostPopular(Clone)");
    header_ = header.node().ref();
    // No picture until a cover arrives: an empty image would draw a white square.
    if (engine::Node* icon = header.node().find("Albumicon")) icon->set_active(false);
    if (auto* pool = ObjectPool::Instance()) pool->PutInPool(header.node());
    // The header shows the cover of the first recommended song.
    if (!songs.empty()) {
      // The callback tests the node reference before it touches `this`, so a cover that lands
      // after the node is gone is dropped. On failure nothing runs and the icon stays hidden.
      const engine::NodeRef self = node().ref();
      HallServices::LoadCover(
          songs.front(), [this, self](const CoverTexture& t) { if (self) SetRandomCover(t); }, [] {});
    }
  }
  if (auto* field = node().get_component<engine::InputField>())
    field->on_value_changed.add([this](const std::string& v) { Searching(v); });
}

void SearchList::on_enable() {
  // A non-zero id means a listener is already registered, so enabling twice does not add a second
  // one.
  if (auto* input = engine::UiInput::current(); input && !keyListener_)
    keyListener_ = input->add_key_listener([this](const engine::KeyEvent& e) {
      // Esc is taken only during a search and only if no earlier listener handled it; marking it
      // handled tells later ones that it is used up.
      if (e.down && !e.repeat && !e.handled && e.key == "Escape" && search) {
        EndSearch();
        e.handled = true;
      }
    });
}

void SearchList::on_disable() {
  if (auto* input = engine::UiInput::current(); input && keyListener_) input->remove_key_listener(keyListener_);
  // Resetting the id lets the next on_enable register again, and makes a further call, such as the
  // one from on_destroy, do nothing.
  keyListener_ = 0;
}

void SearchList::on_destroy() { on_disable(); }

void SearchList::SetRandomCover(const CoverTexture& texture) {
  engine::Node* header = header_.get();
  engine::Node* icon = header ? header->find("Albumicon") : nullptr;
  if (!icon) return;
  if (auto* image = icon->get_component<engine::Image>()) image->sprite = texture.sprite;
  icon->set_active(true);
}

void SearchList::on_pointer_down(const engine::PointerEvent&) { StartSearch(); }

void SearchList::ShowTopBar(bool searching) {
  if (canvas)
    for (const char* name : kHiddenWhileSearching)
      if (engine::Node* n = canvas->find(name)) n->set_active(!searching);
  set_shown(backControl, searching);
}

void SearchList::Move(float x, engine::Vec2 size, float alpha) {
  auto& rt = engine::rect_transform_of(node());
  auto* image = node().get_component<engine::Image>();
  auto* tm = engine::TweenManager::current();
  // Without a tween manager the end values are set at once, so the page still reaches the same
  // layout.
  if (!tm) {
    rt.set_anchored_position({x, pos_y});
    rt.set_size_delta(size);
    if (image) image->set_alpha(alpha);
    return;
  }
  // A slide may still be running when the search is left quickly; it is stopped first, or two
  // tweens would pull the field towards different places.
  tm->kill_bound_to(node());
  engine::tween_anchored_position(rt, {x, pos_y}, 0.6f);
  engine::tween_size(rt, size, 0.6f);
  if (image) engine::tween_alpha(*image, alpha, 0.6f);
}

void SearchList::StartSearch() {
  // Focus is given before the check, so pressing the field again during a search refocuses it
  // without restarting the page.
  if (auto* field = node().get_component<engine::InputField>()) field->activate();
  if (search) return;
  if (auto* sm = SoundManager::Instance()) sm->PlayOneShot(EnumSoundName::功能切换, 0.5f, 0.0f);
  search = true;
  set_shown(mainList, false);
  set_shown(searchResultPanel, true);
  set_shown(text, true);
  // Half the bar's width to the left: a 1080 wide bar gives x = -540.
  const float barWidth = canvas ? engine::rect_transform_of(*canvas.get()).size().x : 1080.0f;
  Move(-0.5f * barWidth, {540, 80}, 0.5f);
  ShowTopBar(true);
  infos.clear();
  Rebind();
}

void SearchList::Searching(const std::string& value) {
  const std::string_view q = trim(value);
  // Old results are dropped even when not searching, but the list is rebound only on the search
  // page.
  infos.clear();
  if (!search) return;
  if (!q.empty()) {
    infos = Match(catalogue, q);
    set_shown(text, infos.empty());
  } else {
    set_shown(text, false);
  }
  Rebind();
}

void SearchList::Rebind() {
  if (!uiList) return;
  // The extra count is the header plus the eight recommendations, so 3 results make 3 + 9 = 12
  // rows.
  uiList->BindItemsRenderHandleWithRecommend<MusicUIItem>(
      [this](std::int32_t i, UIComponent& v) { OnInit(i, v); }, rowTemplate, static_cast<std::int32_t>(infos.size()),
      kRecommended + 1);
  uiList->RefreshItem();
  // The slide comes after the refresh because it walks the elements the list has rendered.
  SlideInRows();
}

void SearchList::SlideInRows() {
  const std::int32_t cur = uiList->CurIndex();
  // Rows are numbered relative to the current index: with it at 4, the element at index 6 plays as
  // 2.
  for (UIListElement* e : uiList->GetRendererElements())
    if (auto* row = dynamic_cast<MusicUIItem*>(e->Com)) row->Play_2(e->Index - cur);
}

// Null when k is out of range or the id is not in the catalogue; OnInit then hides that row.
MusicInfoPtr SearchList::Recommended(std::int32_t k) const {
  if (k < 0 || k >= static_cast<std::int32_t>(songs.size())) return nullptr;
  const std::string& id = songs[static_cast<std::size_t>(k)];
  for (const auto& info : catalogue)
    if (info && info->musicId == id) return info;
  return nullptr;
}

// With 3 results, 0 to 2 are results, 3 is the header (null) and 4 is songs[0], as 4 - 3 - 1 = 0.
// With no results the header is at 0 and the recommendations start at 1.
MusicInfoPtr SearchList::EntryAt(std::int32_t index) const {
  const auto r = static_cast<std::int32_t>(infos.size());
  if (index < 0) return nullptr;
  if (index < r) return infos[static_cast<std::size_t>(index)];
  if (index > r) return Recommended(index - r - 1);
  return nullptr;
}

void SearchList::OnInit(std::int32_t index, UIComponent& view) {
  MusicInfoPtr info = EntryAt(index);
  auto* row = dynamic_cast<MusicUIItem*>(&view);
  if (!row) return;
  if (!info) {
    row->SetVisible(false);
    return;
  }
  row->Init(info, "搜索", fewcoin.get());
}

void SearchList::EndSearch() {
  if (!search) return;
  search = false;
  if (uiList) uiList->CloseRenders();
  if (auto* field = node().get_component<engine::InputField>()) {
    // Set without notifying, so that emptying the field does not run Searching.
    field->set_text_without_notify("");
    field->deactivate();
  }
  set_shown(mainList, true);
  ShowTopBar(false);
  Move(xvalue, {360, 80}, 1.0f);
  set_shown(searchResultPanel, false);
  if (MusicList::musicList) MusicList::musicList->CreateItem("");
}

bool SearchList::NoResultShown() const { return text && text->active_self(); }

}  // namespace cadenza
