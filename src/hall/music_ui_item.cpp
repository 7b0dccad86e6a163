/*
 * Shows one song in a reusable row and runs its preview, its start button and its slides. Init
 * refills the row for a new song; covers and clips arrive later through callbacks, which check
 * that the row still exists and still wants them. What is playing is not stored in the row: it is
 * worked out every frame from the game manager's backgroundPlaying, the hall's audio source and
 * the loading caption, and update sets the overlay to match. ClickPlay therefore changes the
 * shared state, and the other rows follow by themselves.
 */
#include "src/hall/music_ui_item.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/hall_services.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza {

namespace {

// Blank input gives an empty string. For " hard " the first kept index is 1 and the last 4, so 4
// characters are taken.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // UTF-8 text can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

template <class T>
T* part(engine::Node& root, const char* name) {
  engine::Node* n = root.find(name);
  return n ? n->get_component<T>() : nullptr;
}

// Returns a reference so that callers can assign through it. Without a game manager, reads and
// writes go to one static string shared by the rows.
std::string& background_playing() {
  static std::string none;
  auto* gm = GameManager::Instance();
  return gm ? gm->backgroundPlaying : none;
}

}  // namespace

void MusicUIItem::awake() { FindParts(); }

void MusicUIItem::FindParts() {
  engine::Node& root = node();
  background = root.get_component<engine::Image>();
  Albumicon = part<engine::Image>(root, "Albumicon");
  musicName = part<engine::Text>(root, "musicName");
  singerName = part<engine::Text>(root, "singerName");
  afterunlock = root.find("afterunlock");
  // The overlay is looked for under the cover first, then anywhere in the row. The loading caption
  // is its child, so it can be seen only while the overlay is active.
  Playing = Albumicon ? Albumicon->node().find("Playing") : root.find("Playing");
  loadingText = Playing ? Playing->find("Text") : nullptr;
  Addtional = part<engine::Image>(root, "Addtional");
  focusMark = root.find("Focus");
  if (afterunlock) {
    playButton = part<engine::Button>(*afterunlock, "Playbtn");
    for (int i = 0; i < 3; ++i) stars[i] = part<engine::Image>(*afterunlock, ("Star" + std::to_string(i + 1)).c_str());
  }
}

void MusicUIItem::SetTextChecked(engine::Text& text, const std::string& value) {
  if (!HallServices::FontCovers(text.font, value)) text.font = kFallbackFont;
  text.text = value;
}

void MusicUIItem::Init(MusicInfoPtr info, std::string sceneName, engine::Node* fewCoin) {
  if (!info) return;
  info_ = std::move(info);
  sceneName_ = std::move(sceneName);
  // Marks callbacks from earlier fills as out of date, even when the same song is shown again.
  ++initGen_;
  // Covers a fill that comes before awake has found the parts.
  if (!musicName) FindParts();
  // The preview control is bound once: the row keeps it for every song it shows.
  if (!previewBound_) {
    if (engine::Node* pb = node().find("Playbtn")) previewButton = pb->get_component<engine::Button>();
    // Added once, because a handler added on every reuse would run several times per click.
    // ClickPlay reads info_ when clicked, so this one binding serves whatever song the row shows.
    // If the search found the start button itself, no preview handler is added to it.
    if (previewButton && previewButton != playButton) previewButton->on_click.add([this] { ClickPlay(); });
    previewBound_ = true;
  }
  const std::string category = trim(info_->ex_state);
  if (background) background->sprite.texture = category == "classic" ? kClassicBg : kDefaultBg;

  // Cover: a late answer for an earlier song of this row is dropped by SetCover's name check.
  coverArrived_ = false;
  // Drops the previous song's cover at once, so it isn't seen beside the new title while the new
  // one loads.
  if (Albumicon) Albumicon->sprite = {};
  const std::uint64_t gen = initGen_;
  const engine::NodeRef self = node().ref();
  HallServices::LoadCover(
      info_->musicId, [this, self](const CoverTexture& t) { if (self) SetCover(t); },
      [this, self, gen] {
        // The default cover is for this fill alone: a failure reported for an earlier song, or
        // after a cover has arrived, must not replace what is shown.
        if (!self || gen != initGen_ || coverArrived_) return;
        if (Albumicon) Albumicon->sprite.texture = kDefaultCover;
      });

  if (musicName) SetTextChecked(*musicName, info_->musicName);
  if (singerName) SetTextChecked(*singerName, info_->singerName);

  if (playButton) {
    // Cleared on each fill, since the label may differ and leftover handlers would start the game
    // more than once per click.
    playButton->on_click.clear();
    playButton->on_click.add([this, label = sceneName_] { MusicPlayClick(label); });
  }

  // The colour is a pointer to a member, so the static table can be shared while each row uses its
  // own colour settings.
  struct Level {
    const char* value;
    const char* key;
    engine::Color MusicUIItem::*color;
  };
  static const Level kLevels[] = {{"easy", "Easy", &MusicUIItem::easyColor},
                                  {"normal", "Normal", &MusicUIItem::normalColor},
                                  {"hard", "Hard", &MusicUIItem::hardColor},
                                  {"crazy", "Crazy", &MusicUIItem::crazyColor}};
  // Case and outer spaces don't matter: " Hard" becomes "hard" and picks hardColor with the text
  // key "Hard".
  const std::string level = lower(trim(info_->ex_level));
  for (const Level& l : kLevels) {
    if (level != l.value) continue;
    for (engine::Text* t : {beforeDifficulty, afterDifficulty}) {
      if (!t) continue;
      t->color = this->*l.color;
      SetTextStr::Bind(*t, l.key);
    }
  }

  if (afterunlock) afterunlock->set_active(true);
  if (beforeunlock) beforeunlock->set_active(false);
  const int starNum = HallServices::StarCount(info_->musicId);
  // With starNum = 2 the tests are 2 >= 1, 2 >= 2 and 2 >= 3, so two stars are lit and the third
  // is not.
  for (int i = 0; i < 3; ++i)
    if (stars[i]) stars[i]->sprite.texture = starNum >= i + 1 ? kStarOn : kStarOff;

  if (Addtional) {
    // "classic" is shown by the row's background instead, so it gets no badge. Any other category
    // is used as the texture's name in the badge folder, and the size is taken after that texture
    // is set.
    const bool badge = !category.empty() && category != "classic";
    Addtional->node().set_active(badge);
    if (badge) {
      Addtional->sprite.texture = std::string(kBadgeFolder) + category;
      Addtional->set_native_size();
    }
  }
  if (fewCoin) fewCoin_ = fewCoin->ref();
}

void MusicUIItem::SetCover(const CoverTexture& texture) {
  // The texture carries its song id, so an answer for a song this row no longer shows is ignored.
  if (!info_ || texture.name != info_->musicId) return;
  coverArrived_ = true;
  if (Albumicon) Albumicon->sprite = texture.sprite;
}

std::string MusicUIItem::CoverTexture_() const { return Albumicon ? Albumicon->sprite.texture : std::string(); }

void MusicUIItem::SetClip(const engine::ClipPtr& clip) {
  if (!clip) return;
  LoadedClips.emplace(clip->name(), clip);
  if (loadingText) loadingText->set_active(false);
}

// Stops the current music, names this song as the wanted one, then plays it from LoadedClips or
// loads it first. The name is set before the load so that a click on another row in the meantime
// overrides this one.
void MusicUIItem::ClickPlay() {
  if (!info_) return;
  const std::string id = info_->musicId;
  HallServices::ClearSourceClip();
  background_playing() = id;
  const engine::NodeRef self = node().ref();
  // Runs when the clip is at hand; a later preview elsewhere has changed backgroundPlaying by then.
  auto proceed = [this, self, id] {
    if (!self) return;
    auto it = LoadedClips.find(id);
    if (it == LoadedClips.end()) return;
    // Does nothing if this clip is already in the source, which would restart it, or if another
    // song is wanted by now.
    if (HallServices::SourceClip() == it->second || background_playing() != id) return;
    if (Playing) Playing->set_active(true);
    HallServices::PlayClip(it->second);
    if (playEffect) playEffect->set_active(true);
    if (previewButton) previewButton->node().set_active(false);
  };
  if (!LoadedClips.count(id)) {
    if (loadingText) loadingText->set_active(true);
    if (Playing) Playing->set_active(true);
    HallServices::LoadClip(id, [this, self, id, proceed](const engine::ClipPtr& clip) {
      if (clip && clip->name() == id) {
        // Cached even if the row has gone or shows another song, since the map is shared by the
        // rows; just the row's own display depends on self and the id.
        LoadedClips.emplace(id, clip);
        if (self && info_ && info_->musicId == id) SetClip(clip);
      }
      // Also called after a failed load; it then finds no cached clip and stops.
      proceed();
    });
    return;
  }
  proceed();
}

void MusicUIItem::MusicPlayClick(const std::string& sceneName) {
  if (!info_) return;
  if (sceneName == "首页") PlayServices::DoEventMultiple("home", {"play_btn_click", "free_play", "music_name", info_->musicName});
  PlayServices::DoEventMultiple("UE", {"button", "开始游戏", "view_show", sceneName});
  if (auto* gm = GameManager::Instance()) gm->SetSelectedMusic(info_->musicId);
  // The hall's music must not carry over into the game.
  HallServices::ClearSourceClip();
  // A preview still loading compares its id with this name when it arrives, so clearing it keeps
  // that clip silent.
  background_playing().clear();
  engine::Engine::get().load_scene("LoadingGame");
}

// A row counts as playing as soon as its song is the wanted one, before any sound, except in the
// "Settlement" scene, where the source must hold the clip. Last, a visible loading caption counts
// while the source is empty.
bool MusicUIItem::IsPlaying() const {
  if (!info_) return false;
  const std::string& id = info_->musicId;
  const engine::ClipPtr src = HallServices::SourceClip();
  const std::string scene = engine::Engine::exists() ? engine::Engine::get().scene().name() : std::string();
  if (scene != "Settlement" && background_playing() == id) return true;
  if (src && src->name() == id) return true;
  return loadingText && loadingText->active_in_hierarchy() && !src;
}

void MusicUIItem::ShowPlaying(bool playing) {
  if (Playing) Playing->set_active(playing);
  if (playEffect) playEffect->set_active(playing);
  if (previewButton) previewButton->node().set_active(!playing);
}

// Runs every frame, which is how a row drops its overlay and gets its preview button back once
// another song is wanted.
void MusicUIItem::update(float /*delta_sec*/) { ShowPlaying(IsPlaying()); }

void MusicUIItem::SetFocused(bool focused) {
  if (focusMark && focusMark->active_self() != focused) focusMark->set_active(focused);
}

bool MusicUIItem::FocusShown() const { return focusMark && focusMark->active_self(); }

bool MusicUIItem::OverlayShown() const { return Playing && Playing->active_self(); }
bool MusicUIItem::LoadingShown() const { return loadingText && loadingText->active_self(); }
bool MusicUIItem::PreviewShown() const { return previewButton && previewButton->node().active_self(); }

void MusicUIItem::StopSlide() {
  if (auto* tm = engine::TweenManager::current()) tm->kill_bound_to(node());
}

// Slides the row in from its mirrored x to where it stood, so it must be at its resting place when
// this is called. With x = 540 and count = 2 it starts at -540, waits 0.1 s and moves for 0.25 s
// at the default times. Without a tween manager it is put straight back.
void MusicUIItem::Play_2(std::int32_t count) {
  StopSlide();
  auto& rt = engine::rect_transform_of(node());
  rememberedX_ = rt.anchored_position().x;
  rt.set_anchored_position_x(-rememberedX_);
  if (engine::TweenManager::current())
    engine::tween_anchored_position_x(rt, rememberedX_, animTime * 0.5f).set_delay(delayTime * static_cast<float>(count));
  else
    rt.set_anchored_position_x(rememberedX_);
  anim_count = count;
}

// Enters from two row widths to the left, -2000 for a width of 1000, and ends at x = 0. The delay
// reuses the count from the last Play_2.
void MusicUIItem::Play() {
  StopSlide();
  auto& rt = engine::rect_transform_of(node());
  rt.set_anchored_position_x(-2.0f * rt.size().x);
  if (engine::TweenManager::current())
    engine::tween_anchored_position_x(rt, 0, animTime * 0.5f).set_delay(delayTime * static_cast<float>(anim_count));
  else
    rt.set_anchored_position_x(0);
}

// Leaves towards the mirrored x, using the position and count that Play_2 stored, so it depends on
// Play_2 having run before.
void MusicUIItem::PlayBack() {
  StopSlide();
  auto& rt = engine::rect_transform_of(node());
  if (engine::TweenManager::current())
    engine::tween_anchored_position_x(rt, -rememberedX_, animTime * 0.5f).set_delay(delayTime * static_cast<float>(anim_count));
  else
    rt.set_anchored_position_x(-rememberedX_);
}

// The row is moved under the pool's node before it is handed in, which takes it out of the list's
// tree; without a pool it stays where it is.
void MusicUIItem::UIDestroy() {
  auto* pool = ObjectPool::Instance();
  if (!pool) return;
  node().set_parent(pool->node());
  pool->PutInPool(node());
}

}  // namespace cadenza
