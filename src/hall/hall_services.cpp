/*
 * Connects the hall to the catalogue loaders, the sound manager and the star records through the
 * table of hooks. InstallDefaults fills the empty entries, and the static calls at the end forward
 * to whatever is installed, doing nothing or returning a neutral value where a hook is unset. The
 * defaults look up their service when called, not when installed, so they can be installed before
 * the services exist. A clip load that cannot start ends without a callback, whereas a cover load
 * still reports that it is finished.
 */
#include "src/hall/hall_services.hpp"

#include <spdlog/spdlog.h>

#include "src/audio/sound_manager.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

namespace {

MusicCenter* center() {
  auto* gm = GameManager::Instance();
  return gm ? gm->musicCenter.get() : nullptr;
}

}  // namespace

void HallServices::InstallDefaults() {
  if (!hooks.loadClip)
    hooks.loadClip = [](const std::string& id, ClipDone done) {
      MusicCenter* mc = center();
      // done is dropped uncalled here and when the id has no clip record, so a caller must not
      // depend on it to leave a loading state.
      if (!mc || !mc->ClipLoader_) return;
      auto it = mc->clipInfos.find(id);
      if (it == mc->clipInfos.end()) {
        spdlog::warn("hall: no clip record for {}", id);
        return;
      }
      mc->ClipLoader_->LoadClipAsync(it->second, [done](const engine::ClipPtr& clip) { done(clip); });
    };
  if (!hooks.loadCover)
    hooks.loadCover = [](const std::string& id, CoverDone done, std::function<void()> finished) {
      MusicCenter* mc = center();
      // info stays null when the centre, the loader or the song's record is absent, so one branch
      // below ends the request for all three cases.
      const CoverInfo* info = nullptr;
      if (mc && mc->CoverLoader_)
        if (auto it = mc->covers.find(id); it != mc->covers.end()) info = &it->second;
      if (!info) {
        if (finished) finished();
        return;
      }
      // finished is tied to the completion of the load rather than to done, which reports only an
      // arriving cover.
      mc->CoverLoader_->LoadTextureAsync(*info, done).on_done([finished](const auto&) {
        if (finished) finished();
      });
    };
  if (!hooks.sourceClip)
    hooks.sourceClip = [] {
      auto* sm = SoundManager::Instance();
      return sm && sm->audioSource ? sm->audioSource->clip() : engine::ClipPtr{};
    };
  if (!hooks.clearSourceClip)
    hooks.clearSourceClip = [] {
      auto* sm = SoundManager::Instance();
      if (sm && sm->audioSource) sm->audioSource->set_clip(nullptr);
    };
  if (!hooks.playClip)
    hooks.playClip = [](const engine::ClipPtr& clip) {
      if (auto* sm = SoundManager::Instance()) sm->AudioPlay(clip, true);
    };
  if (!hooks.starCount)
    hooks.starCount = [](const std::string& id) {
      MusicCenter* mc = center();
      if (!mc) return 0;
      // Built anew for each query, so no star count is cached here between calls.
      MusicData data(id, &mc->prefs(), &mc->secure());
      return data.StarNum();
    };
}

void HallServices::Reset() { hooks = {}; }

engine::ClipPtr HallServices::SourceClip() { return hooks.sourceClip ? hooks.sourceClip() : engine::ClipPtr{}; }
void HallServices::ClearSourceClip() {
  if (hooks.clearSourceClip) hooks.clearSourceClip();
}
void HallServices::PlayClip(const engine::ClipPtr& clip) {
  if (hooks.playClip) hooks.playClip(clip);
}
void HallServices::LoadClip(const std::string& id, ClipDone done) {
  if (hooks.loadClip) hooks.loadClip(id, std::move(done));
}
void HallServices::LoadCover(const std::string& id, CoverDone done, std::function<void()> finished) {
  // Without a hook the request is over at once; finished still runs, so a caller waiting for it
  // does not hang.
  if (hooks.loadCover)
    hooks.loadCover(id, std::move(done), std::move(finished));
  else if (finished)
    finished();
}
int HallServices::StarCount(const std::string& id) { return hooks.starCount ? hooks.starCount(id) : 0; }
bool HallServices::FontCovers(const std::string& font, const std::string& text) {
  return hooks.fontCovers ? hooks.fontCovers(font, text) : true;
}

}  // namespace cadenza
