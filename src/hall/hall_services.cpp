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
  if (!loadClip)
    loadClip = [](const std::string& id, ClipDone done) {
      MusicCenter* mc = center();
      if (!mc || !mc->ClipLoader_) return;
      auto it = mc->clipInfos.find(id);
      if (it == mc->clipInfos.end()) {
        spdlog::warn("hall: no clip record for {}", id);
        return;
      }
      mc->ClipLoader_->LoadClipAsync(it->second, [done](const engine::ClipPtr& clip) { done(clip); });
    };
  if (!loadCover)
    loadCover = [](const std::string& id, CoverDone done, std::function<void()> finished) {
      MusicCenter* mc = center();
      const CoverInfo* info = nullptr;
      if (mc && mc->CoverLoader_)
        if (auto it = mc->covers.find(id); it != mc->covers.end()) info = &it->second;
      if (!info) {
        if (finished) finished();
        return;
      }
      mc->CoverLoader_->LoadTextureAsync(*info, done).on_done([finished](const auto&) {
        if (finished) finished();
      });
    };
  if (!sourceClip)
    sourceClip = [] {
      auto* sm = SoundManager::Instance();
      return sm && sm->audioSource ? sm->audioSource->clip() : engine::ClipPtr{};
    };
  if (!clearSourceClip)
    clearSourceClip = [] {
      auto* sm = SoundManager::Instance();
      if (sm && sm->audioSource) sm->audioSource->set_clip(nullptr);
    };
  if (!playClip)
    playClip = [](const engine::ClipPtr& clip) {
      if (auto* sm = SoundManager::Instance()) sm->AudioPlay(clip, true);
    };
  if (!starCount)
    starCount = [](const std::string& id) {
      MusicCenter* mc = center();
      if (!mc) return 0;
      MusicData data(id, &mc->prefs(), &mc->secure());
      return data.StarNum();
    };
}

void HallServices::Reset() {
  loadClip = nullptr;
  loadCover = nullptr;
  sourceClip = nullptr;
  clearSourceClip = nullptr;
  playClip = nullptr;
  starCount = nullptr;
  fontCovers = nullptr;
}

engine::ClipPtr HallServices::SourceClip() { return sourceClip ? sourceClip() : engine::ClipPtr{}; }
void HallServices::ClearSourceClip() {
  if (clearSourceClip) clearSourceClip();
}
void HallServices::PlayClip(const engine::ClipPtr& clip) {
  if (playClip) playClip(clip);
}
void HallServices::LoadClip(const std::string& id, ClipDone done) {
  if (loadClip) loadClip(id, std::move(done));
}
void HallServices::LoadCover(const std::string& id, CoverDone done, std::function<void()> finished) {
  if (loadCover)
    loadCover(id, std::move(done), std::move(finished));
  else if (finished)
    finished();
}
int HallServices::StarCount(const std::string& id) { return starCount ? starCount(id) : 0; }
bool HallServices::FontCovers(const std::string& font, const std::string& text) {
  return fontCovers ? fontCovers(font, text) : true;
}

}  // namespace cadenza
