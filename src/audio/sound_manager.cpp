/*
 * Plays long clips on one main source and short effects on a separate source per clip. Init
 * prepares the node, then Initialize applies the sound switch and starts loading the files
 * labelled "Sound"; each finished load is registered under its name, where PlayOneShot finds it.
 * Callbacks hold a weak token because they may run after the manager is gone.
 */
#include "src/audio/sound_manager.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/storage/storage.hpp"
#include "src/core/config_center.hpp"

namespace cadenza {

bool SoundManager::SoundOn() const {
  // The answer is kept after the first read, so a changed preference goes unnoticed until the
  // cache is reset. A soundSwitch function, when set, replaces the stored preference, which
  // defaults to on.
  if (!soundOn_) soundOn_ = soundSwitch ? soundSwitch() : engine::Storage::prefs().get_bool("isEffect", true);
  return *soundOn_;
}

// Each part is added only if it is absent, so a repeated call does not give the node a second
// source or listener.
void SoundManager::Init() {
  if (!audioSource) {
    audioSource = &node().add_component<engine::AudioSource>();
    audioSource->play_on_awake = false;
  }
  if (!node().get_component<engine::AudioListener>()) node().add_component<engine::AudioListener>();
  if (!effSoucesPar) effSoucesPar = node().add_child("effSouce").ref();
  Initialize();
}

void SoundManager::Initialize() {
  // Must come before SoundOn() below, or the volume would follow the old cached value.
  soundOn_.reset();
  if (audioSource) audioSource->set_volume(SoundOn() ? 1.0f : 0.0f);
  std::weak_ptr<bool> alive = alive_;
  ConfigCenter::effectSwitched = [this, alive](bool on) {
    if (!alive.expired()) SetSoundSwitch(on);
  };
  // A source set beforehand is kept, so another set of clips can be supplied.
  if (!effectSource) {
    if (engine::Assets::exists())
      effectSource = std::make_unique<AssetsLabelIndex>();
    else
      effectSource = std::make_unique<PackLabelScanner>(PackLabelScanner::DefaultPackagesDir());
  }
  if (!engine::AudioEngine::exists()) {
    spdlog::error("SoundManager: no audio engine; effect sounds are not loaded");
    return;
  }
  for (const LabelledFile& f : effectSource->FilesWithLabel("Sound")) {
    // Counted before the load starts, so the count stays right even if the callback runs at once.
    ++pendingEffects_;
    std::weak_ptr<bool> alive = alive_;
    // The address is copied into the callback because f ends with its loop pass, while the load
    // may finish later.
    engine::AudioEngine::get().loader().load_file(f.file.string()).on_done(
        [this, alive, address = f.address](const engine::Result<engine::ClipPtr>& r) {
          if (alive.expired()) return;
          --pendingEffects_;
          if (r.ok())
            Register(r.value());
          else
            spdlog::error("SoundManager: effect \"{}\" not loaded: {}", address, r.error().message);
        });
  }
}

void SoundManager::Register(const engine::ClipPtr& clip) {
  const std::string& name = clip->name();
  // Cuts at the first dot: "coin.loop.wav" registers as "coin", and a name without a dot is used
  // whole. The key must equal a SoundNameText text to be playable.
  std::string key = name.substr(0, name.find('.'));
  // The first clip to arrive under a key wins, which also makes the reloads of a repeated
  // Initialize harmless to the sources in use.
  if (audioSources.count(key)) {
    spdlog::warn("SoundManager: effect clip \"{}\" ignored; \"{}\" is already registered", name, key);
    return;
  }
  audioSources.emplace(std::move(key), CreateSoundSource(clip));
}

// Every effect has its own source, so setting the mute or time for one does not disturb another.
// The pointer returned refers to a component held by the effSouce node.
engine::AudioSource* SoundManager::CreateSoundSource(const engine::ClipPtr& clip) {
  if (!effSoucesPar) effSoucesPar = node().add_child("effSouce").ref();
  auto& source = effSoucesPar->add_component<engine::AudioSource>();
  source.play_on_awake = false;
  source.set_clip(clip);
  return &source;
}

void SoundManager::PlayOneShot(EnumSoundName sound, float volumeScale, float startPosition) {
  if (!SoundOn()) return;
  auto it = audioSources.find(SoundNameText(sound));
  if (it == audioSources.end()) return;  // not loaded (yet): silence, nothing else changes
  engine::AudioSource& channel = *it->second;
  channel.set_mute(false);
  channel.set_time(startPosition);
  channel.play_one_shot(channel.clip(), volumeScale);
}

// Does not ask SoundOn(); with the switch off, this source is silent through the zero volume set
// in Initialize.
void SoundManager::AudioPlay(const engine::ClipPtr& clip, bool loop) {
  if (!audioSource) return;
  audioSource->set_clip(clip);
  audioSource->set_time(0.0f);
  audioSource->set_loop(loop);
  audioSource->set_mute(false);
  audioSource->play();
}

// Differs from AudioPlay in starting at startPosition and in leaving the mute state as it was.
void SoundManager::AudioClipBenginTime(const engine::ClipPtr& clip, float startPosition, bool loop) {
  if (!audioSource) return;
  audioSource->set_clip(clip);
  audioSource->set_time(startPosition);
  audioSource->set_loop(loop);
  audioSource->play();
}

float SoundManager::GetSouceTime() const {
  // Zero means no source or no clip as well as a clip at its start, so it cannot tell these apart.
  return audioSource && audioSource->clip() ? audioSource->time() : 0.0f;
}

float SoundManager::GetClipTotalTime() const {
  return audioSource && audioSource->clip() ? static_cast<float>(audioSource->clip()->length_sec())
                                            : 0.0f;
}

bool SoundManager::CheckNowPlay() {
  // Adopts a source already on the node if none is stored, and keeps it for the other playback
  // methods.
  if (!audioSource) audioSource = node().get_component<engine::AudioSource>();
  return audioSource && audioSource->is_playing();
}

void SoundManager::AudioPause() {
  if (audioSource) audioSource->pause();
}

void SoundManager::AudioUnPause() {
  if (audioSource) audioSource->unpause();
}

void SoundManager::AudioStop() {
  if (audioSource) audioSource->stop();
}

}  // namespace cadenza
