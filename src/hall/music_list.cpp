/*
 * Fills, scrolls and animates the hall's song list and chooses the music under it. CreateItem is
 * the centre: it saves the scroll of the list being left, copies the wanted list into infos, binds
 * the recycling list to it, restores a scroll position and slides the rows in. The bound indices
 * point into infos, so OnInit, EntryAt and IndexOf must see the same copy that was last bound. The
 * game manager's backgroundPlaying names the wanted song; SetPlayClip turns it into sound, perhaps
 * some time later, and checks the name again before playing.
 */
#include "src/hall/music_list.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/list_keys.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/ui_banner_cell.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

namespace {

// Walks the whole subtree depth first and goes on below a node it has just hidden, so nested nodes
// with the tag are switched off too.
void hide_tagged(engine::Node& n, const std::string& tag) {
  if (n.tag() == tag) n.set_active(false);
  for (std::size_t i = 0; i < n.child_count(); ++i) hide_tagged(*n.child(i), tag);
}

}  // namespace

void MusicList::start() {
  musicList = this;
  uiList = node().get_component<UIList>();
  auto* gm = GameManager::Instance();
  if (gm && canvas) {
    gm->SetScreenWidth(canvas->size().x);
    gm->SetScreenHeight(canvas->size().y);
  }
  if (auto* cs = CoinStarManager::Instance()) {
    if (coin) coin->text = std::to_string(cs->CoinNum());
    if (star) star->text = std::to_string(cs->StarNum());
  }
  PlayServices::DotEvent("UE", "view_show", "首页");
  PlayServices::DotEvent("home", "action", "view_show");
  if (gm && !gm->downloadRankingList) {
    RankingDataManager::Instance().DownloadRankingList().then(
        {}, [](const engine::Error& e) { spdlog::error("leaderboards not built: {}", e.message); });
  }
  if (gm) {
    // Must come before SetPlayClip and CreateItem below: the first loads this song, the second
    // scrolls to it.
    gm->backgroundPlaying = gm->SelectedMusic();
    if (!infoLists && gm->musicCenter) infoLists = &gm->musicCenter->infoList;
  }
  // With null panels nothing slides; this call just starts the layout of the caption's pill.
  ClickMusicList(nullptr, nullptr);
  SetPlayClip();
  hide_tagged(engine::Engine::get().scene().root(), "FewCoin");
  CreateItem("");
}

void MusicList::on_destroy() {
  // Clears the pointer only if it still names this list, so a list that started later keeps its
  // own registration.
  if (musicList == this) musicList = nullptr;
  // Leaving the hall stops its music; previews still loading find their rows gone.
  HallServices::ClearSourceClip();
  // The map is static and would otherwise hold its clips after the rows are gone.
  MusicUIItem::LoadedClips.clear();
}

void MusicList::CreateItem(const std::string& type) {
  if (!uiList) uiList = node().get_component<UIList>();
  if (!uiList) return;
  auto& content = uiList->Content();
  // Has to run before listType changes, or the old offset would be filed under the new list. The
  // entry is first made at the end of this method, so on a list's first binding there is nothing
  // to save.
  if (contentPos.count(listType)) contentPos[listType] = content.anchored_position().y;
  // An empty or spaces-only type binds the current list again, as start does with "".
  if (!type.empty() && type.find_first_not_of(' ') != std::string::npos) listType = type;
  float target = 0;
  if (auto it = contentPos.find(listType); it != contentPos.end()) target = it->second;

  infos.clear();
  if (infoLists)
    if (auto it = infoLists->find(listType); it != infoLists->end()) infos = it->second;
  const auto n = static_cast<std::int32_t>(infos.size());
  auto fill = [this](std::int32_t index, UIComponent& view) { OnInit(index, view); };
  if (listType == "All") {
    std::int32_t empties = 0;
    // Null entries are banner slots and count in n as well: 45 entries with nulls at 0, 21 and 42
    // give n = 45 and empties = 3.
    for (const auto& e : infos) empties += e ? 0 : 1;
    uiList->BindItemsRenderHandleWithBanner<MusicUIItem>(fill, unitPrefab, {bannerPrefab}, n, empties);
  } else {
    uiList->BindItemsRenderHandle<MusicUIItem>(fill, unitPrefab, n);
  }

  // First show: the selected song three places from the top of "All".
  auto* gm = GameManager::Instance();
  if (Allsong && gm && gm->backgroundPlaying != gm->newPlayerMusicName && infoLists) {
    if (auto it = infoLists->find("All"); it != infoLists->end()) {
      // Banner slots advance the counter too, so it stays an index into the list. A song at index
      // 10 is met with counter 7, and item 7 goes to the top; at index 3 the counter is 0 and the
      // list stays at its top.
      std::int32_t counter = -3;
      for (const auto& e : it->second) {
        if (e && e->musicId == gm->backgroundPlaying) {
          // A song among the first three keeps the list at its top.
          target = counter > 0 ? uiList->GetItemPosition(counter).y : 0.0f;
          break;
        }
        ++counter;
      }
    }
  }
  // The keyboard starts on the song that plays (first show only, without moving the list).
  if (Allsong && gm)
    if (auto* keys = node().get_component<ListKeys>()) keys->SetFocus(IndexOf(gm->backgroundPlaying), false);
  // From here on a call restores the saved offset instead of jumping to the playing song.
  Allsong = false;

  // Takes the magnitude, so a target of -1800 or 1800 puts the content at 1800. It is set before
  // RefreshItem so that the refresh works from the new scroll position.
  content.set_anchored_position_y(std::fabs(target));
  contentPos[listType] = target;
  uiList->RefreshItem();
  // Delays count from the current index, not from the list's start: with cur = 7, element 9 gets 2
  // and waits two delay steps however far the list is scrolled.
  const std::int32_t cur = uiList->CurIndex();
  for (UIListElement* e : uiList->GetRendererElements()) {
    if (auto* row = dynamic_cast<MusicUIItem*>(e->Com))
      row->Play_2(e->Index - cur);
    else if (auto* cell = dynamic_cast<UIBannerCell*>(e->Com))
      cell->Play(delayTime * static_cast<float>(e->Index - cur), animTime);
  }
}

void MusicList::OnInit(std::int32_t index, UIComponent& view) {
  if (index < 0 || index >= static_cast<std::int32_t>(infos.size())) return;
  const MusicInfoPtr& entry = infos[static_cast<std::size_t>(index)];
  if (!entry) return;  // banner slot
  if (auto* row = dynamic_cast<MusicUIItem*>(&view)) row->Init(entry, "首页", fewcoin.get());
}

MusicInfoPtr MusicList::EntryAt(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(infos.size())) return nullptr;
  return infos[static_cast<std::size_t>(index)];
}

std::int32_t MusicList::IndexOf(const std::string& id) const {
  for (std::size_t i = 0; i < infos.size(); ++i)
    if (infos[i] && infos[i]->musicId == id) return static_cast<std::int32_t>(i);
  return -1;
}

MusicUIItem* MusicList::ShownRow(const std::string& id) {
  if (!uiList) return nullptr;
  UIListElement* e = uiList->RendererOf(IndexOf(id));
  auto* row = e ? dynamic_cast<MusicUIItem*>(e->Com) : nullptr;
  // Rows are reused, so the id the row holds now is compared before it is handed out.
  return row && row->MusicInfo_() && row->MusicInfo_()->musicId == id ? row : nullptr;
}

void MusicList::Slide(engine::RectTransform* rt, float x, float delay) {
  if (!rt) return;
  auto* tm = engine::TweenManager::current();
  if (!tm) {
    rt->set_anchored_position_x(x);
    return;
  }
  // An earlier slide is stopped first; otherwise two quick tab changes would both drive the same
  // x.
  tm->kill_bound_to(rt->node());
  engine::tween_anchored_position_x(*rt, x, animTime * 0.5f).set_delay(delay);
}

engine::Routine MusicList::RelayoutCaption() {
  // The caption's text is measured in the frame it changed; the pill follows one frame later and
  // is laid out again the frame after, once every size above it has settled.
  for (int i = 0; i < 2; ++i) {
    co_await engine::WaitFrame{};
    if (AllsongText && AllsongText->node().parent()) engine::run_layout(*AllsongText->node().parent());
  }
}

void MusicList::ClickMusicList(engine::RectTransform* toppanel, engine::RectTransform* searchInputfield) {
  if (AllsongText) node().start_routine(RelayoutCaption());
  if (!toppanel) return;
  Slide(toppanel, 0.0f, delayTime * 3);
  Slide(searchInputfield, searchFieldX, delayTime * 3);
}

// Sends the panel off to the left and the search field off to the right: a width of 1080 gives
// -1081 and 1081. The result is one delay step (0.05 s by default), not the length of the slide,
// which starts after five steps.
float MusicList::LeaveMusicList(engine::RectTransform* toppanel, engine::RectTransform* searchInputfield) {
  auto* gm = GameManager::Instance();
  const float w = gm ? gm->screenwidth : 1080.0f;
  Slide(toppanel, -1.0f - w, delayTime * 5);
  Slide(searchInputfield, w + 1.0f, delayTime * 5);
  return delayTime;
}

void MusicList::PlayaniBack() {
  if (!uiList) return;
  uiList->RefreshItem();
  for (UIListElement* e : uiList->GetRendererElements())
    if (e->Com) e->Com->SetVisible(false);
}

void MusicList::Playani() {
  for (std::size_t i = 0; i < node().child_count(); ++i)
    if (auto* row = node().child(i)->get_component<MusicUIItem>()) row->Play();
}

void MusicList::SetPlayClip() {
  auto* gm = GameManager::Instance();
  if (!gm || gm->backgroundPlaying.empty()) return;
  // Clips are matched by name against the song id, so a song already loaded plays at once without
  // another load.
  if (gm->playingItem && gm->playingItem->name() == gm->backgroundPlaying) {
    HallServices::PlayClip(gm->playingItem);
    return;
  }
  // The callback may run after the hall has closed or another song was chosen, so it carries a
  // node reference and its own copy of the id.
  const engine::NodeRef self = node().ref();
  const std::string id = gm->backgroundPlaying;
  HallServices::LoadClip(id, [self, id](const engine::ClipPtr& clip) {
    auto* g = GameManager::Instance();
    // Only while the hall is up and the song is still the one it wants.
    if (!self || !g || !clip || g->backgroundPlaying != id) return;
    g->playingItem = clip;
    HallServices::PlayClip(clip);
  });
}

}  // namespace cadenza
