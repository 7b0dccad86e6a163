#pragma once
// The owner of everything the game plays: the music channel (songs and previews; its position is
// the song clock) and one effect channel per sound effect, registered from the clips labelled
// "Sound". A scene-object singleton: the object "SoundManager", kept across scene changes.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "src/audio/effect_clip_source.hpp"
#include "src/audio/enum_sound_name.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

class SoundManager final : public SceneSingleton<SoundManager> {
 public:
  // One effect channel per effect, keyed by its member text. Filled as clips arrive; never emptied.
  std::map<std::string, engine::AudioSource*, std::less<>> audioSources;
  // The child "effSouce" that carries every effect channel.
  engine::NodeRef effSoucesPar;
  // The music channel.
  engine::AudioSource* audioSource = nullptr;

  // Where the sound switch ("isEffect", default on) is read from: the plain preference store
  // unless replaced. It is read once (at Initialize, or the first PlayOneShot before it) and kept,
  // since effects play many times a frame; SetSoundSwitch updates the copy, and
  // ConfigCenter::SetIsEffect calls it on every change.
  std::function<bool()> soundSwitch;
  void SetSoundSwitch(bool on) { soundOn_ = on; }
  // Where effect clips come from: replaced before Init, or else the asset-package module's label
  // index when an engine::Assets exists, else a scan of the content pack's packages folder.
  std::unique_ptr<EffectClipSource> effectSource;

  // Set-up (the root scene calls Init once).
  void Init();
  void Initialize();
  engine::AudioSource* CreateSoundSource(const engine::ClipPtr& clip);
  // Effect clips still decoding.
  int PendingEffects() const { return pendingEffects_; }

  // Effects.
  void PlayOneShot(EnumSoundName sound, float volumeScale, float startPosition);

  // Music channel.
  void AudioPlay(const engine::ClipPtr& clip, bool loop);
  void AudioClipBenginTime(const engine::ClipPtr& clip, float startPosition, bool loop);
  float GetSouceTime() const;      // seconds; 0 with no clip
  float GetClipTotalTime() const;  // seconds; 0 with no clip
  bool CheckNowPlay();
  void AudioPause();
  void AudioUnPause();
  void AudioStop();

 private:
  bool SoundOn() const;
  void Register(const engine::ClipPtr& clip);

  mutable std::optional<bool> soundOn_;
  int pendingEffects_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cadenza
