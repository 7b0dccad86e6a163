#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/task.hpp"
#include "src/ads/ad.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/journey/wiring.hpp"
#include "src/player/player_center.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

namespace {

MusicCenter* center() {
  auto* gm = GameManager::Instance();
  return gm ? gm->musicCenter.get() : nullptr;
}

// A loader's callback load as a task: the value its success callback hands over, or a failure
// when the request (possibly shared with others) ends without one.
template <class T, class Start>
engine::Task<T> delivered(const std::string& what, Start start) {
  engine::Promise<T> p;
  start([p](const T& value) { p.resolve(value); }).on_done([p, what](const engine::Result<engine::Unit>& r) {
    if (!p.settled()) p.reject({r ? what + " not delivered" : r.error().message});
  });
  return p.task();
}

// The chart through the catalogue's chart loader (web cache or asset package).
engine::Task<std::string> load_json(const std::string& id) {
  MusicCenter* mc = center();
  if (!mc || !mc->MusicJsonLoader_) return engine::Task<std::string>::failed({"no catalogue to load the chart of " + id});
  auto it = mc->jsonInfos.find(id);
  if (it == mc->jsonInfos.end()) return engine::Task<std::string>::failed({"no chart record for " + id});
  return delivered<std::string>("chart of " + id,
                                [&](auto done) { return mc->MusicJsonLoader_->LoadJsonAsync(it->second, done); });
}

// The clip through the catalogue's clip loader (cache file, web or asset package).
engine::Task<engine::ClipPtr> load_clip(const std::string& id) {
  MusicCenter* mc = center();
  if (!mc || !mc->ClipLoader_) return engine::Task<engine::ClipPtr>::failed({"no catalogue to load the audio of " + id});
  auto it = mc->clipInfos.find(id);
  if (it == mc->clipInfos.end()) return engine::Task<engine::ClipPtr>::failed({"no audio record for " + id});
  return delivered<engine::ClipPtr>("audio of " + id,
                                    [&](auto done) { return mc->ClipLoader_->LoadClipAsync(it->second, done); });
}

// Songs numbered +1, +2, +3 after `id`, in the catalogue's stored order (a song out of that order
// is passed over, so fewer may come back).
std::vector<std::string> prefetch_songs(const std::string& id) {
  std::vector<std::string> out;
  MusicCenter* mc = center();
  if (!mc) return out;
  const MusicInfo* current = mc->Find(id);
  if (!current) return out;
  int count = 1;
  for (const auto& [songId, info] : mc->MusicList_) {
    if (count > 3) break;
    if (info && info->orderNumber == current->orderNumber + count) {
      out.push_back(songId);
      ++count;
    }
  }
  return out;
}

// The scene's advert panel, made on the first request (over everything else on the screen).
Ad* advert_panel() {
  if (Ad* ad = Ad::Instance()) return ad;
  if (!engine::Engine::exists()) return nullptr;
  engine::Node* parent = engine::Engine::get().scene().find("Canvas");
  if (!parent) return nullptr;
  return &Ad::Create(*parent);
}

// A rewarded advert through the panel: the SDK channel decides whether a video plays. Exactly one
// of `success` and `failure` runs, whichever of the panel's steps comes first.
void show_rewarded(const std::string& kind, std::function<void()> success, std::function<void()> failure) {
  Ad* ad = advert_panel();
  if (!ad) {
    spdlog::warn("no advert panel for '{}'", kind);
    if (failure) failure();
    return;
  }
  auto answered = std::make_shared<bool>(false);
  auto granted = [answered, success = std::move(success)] {
    if (*answered) return;
    *answered = true;
    if (success) success();
  };
  auto refused = [answered, failure = std::move(failure)] {
    if (*answered) return;
    *answered = true;
    if (failure) failure();
  };
  ad->hooks = {};
  Sliders* s = Sliders::sliders;
  if (kind == "sliders") {
    ad->hooks.Continue = granted;
    // A failed or missing video lets the revive countdown run on: the failure path.
    ad->hooks.SetReviveCountdownSpeed = [refused](float) { refused(); };
    ad->hooks.HideMissPanel = [] {
      if (Sliders* live = Sliders::sliders; live && live->misspanel) live->misspanel->set_active(false);
    };
    ad->ShowPanel(kind);
    return;
  }
  if (kind == "life") {
    ad->hooks.AddLife = granted;
    if (s && s->addLifeBtn)
      ad->ShowPanel(kind, *s->addLifeBtn);
    else
      ad->ShowPanel(kind);
    return;
  }
  spdlog::warn("rewarded advert of unknown kind '{}'", kind);
  refused();
}

}  // namespace

void WirePlay() {
  PlayServices::hooks.loadJson = load_json;
  PlayServices::hooks.loadClip = load_clip;
  PlayServices::hooks.prefetchSongs = prefetch_songs;
  PlayServices::hooks.showRewarded = show_rewarded;
  // The play screen's skin choice is the player's: stored by the player center.
  PlayServices::hooks.selectSkin = [](SkinNameEnum skin) {
    if (PlayerCenter::Instance)
      PlayerCenter::Instance->SetSkin(skin);
    else
      CurrentSkin::SkinName = skin;
  };
  // Coins won in a song go through the totals so every counter follows.
  PlayServices::hooks.addCoins = [](int coins) {
    if (auto* m = CoinStarManager::Instance()) m->SetCoinNum(m->CoinNum() + coins);
  };
  PlayServices::hooks.songName = [](const std::string& id) {
    const MusicInfo* info = center() ? center()->Find(id) : nullptr;
    return info ? info->musicName : id;
  };
  PlayServices::hooks.nextSong = [](const std::string& id) -> std::string {
    auto* gm = GameManager::Instance();
    if (gm && gm->musicCenter && gm->musicCenter->NextSongSelector_)
      return gm->musicCenter->NextSongSelector_->GetNextSong(id, false);
    return {};
  };
}

}  // namespace cadenza
