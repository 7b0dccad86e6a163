/*
 * Forwards a component's playback controls to one mixer channel, made in the constructor and
 * destroyed with the component. Each call first locks the weak link to the audio engine; once that
 * engine is gone, stored settings still change, but queries give zero or false. Position and
 * playing state live in the mixer and are read at the engine's stream time, so reads within a
 * frame share one time base.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace engine {

AudioSource::AudioSource() {
  if (!AudioEngine::exists()) {
    spdlog::error("audio: a channel was made with no audio engine; it stays silent");
    return;
  }
  // The link is to the engine current at construction; one created later is not picked up.
  life_ = AudioEngine::get().life();
  id_ = AudioEngine::get().mixer().create_channel();
  if (!id_.valid()) spdlog::error("audio: all {} channels are in use", Mixer::kMaxChannels);
}

AudioSource::~AudioSource() {
  if (AudioEngine* a = audio()) a->mixer().destroy_channel(id_);
}

void AudioSource::awake() {
  if (play_on_awake && clip_) play();
}

void AudioSource::set_clip(ClipPtr clip) {
  // Setting the same clip again leaves position and playback untouched.
  if (clip == clip_) return;
  clip_ = clip;
  // The pointer the mixer hands back is released here, on the calling thread.
  if (AudioEngine* a = audio()) ClipPtr old = a->mixer().set_clip(id_, std::move(clip), a->stream_sec());
}

float AudioSource::time() const {
  AudioEngine* a = audio();
  return a ? static_cast<float>(a->mixer().position_sec(id_, a->stream_sec())) : 0.0f;
}

void AudioSource::set_time(float sec) {
  if (AudioEngine* a = audio()) a->mixer().set_position(id_, sec, a->stream_sec());
}

void AudioSource::set_loop(bool loop) {
  loop_ = loop;
  if (AudioEngine* a = audio()) a->mixer().set_loop(id_, loop);
}

void AudioSource::set_mute(bool mute) {
  mute_ = mute;
  if (AudioEngine* a = audio()) a->mixer().set_mute(id_, mute);
}

void AudioSource::set_volume(float volume) {
  // The clamped value is both stored and sent, so volume() matches what the mixer was given: 1.5
  // becomes 1.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioEngine* a = audio()) a->mixer().set_volume(id_, volume_);
}

void AudioSource::set_pitch(float pitch) {
  // Zero is accepted; 10 is held to 8.
  pitch_ = std::clamp(pitch, 0.0f, 8.0f);
  if (AudioEngine* a = audio()) a->mixer().set_pitch(id_, pitch_, a->stream_sec());
}

void AudioSource::play() {
  if (AudioEngine* a = audio()) a->mixer().play(id_, a->stream_sec());
}

void AudioSource::pause() {
  if (AudioEngine* a = audio()) a->mixer().pause(id_, a->stream_sec());
}

void AudioSource::unpause() {
  AudioEngine* a = audio();
  // Only a paused channel resumes, so calling this on a stopped one does not start it.
  if (a && a->mixer().state(id_, a->stream_sec()) == PlayState::Paused)
    a->mixer().play(id_, a->stream_sec());
}

void AudioSource::stop() {
  if (AudioEngine* a = audio()) a->mixer().stop(id_);
}

bool AudioSource::is_playing() const {
  AudioEngine* a = audio();
  return a && a->mixer().state(id_, a->stream_sec()) == PlayState::Playing;
}

bool AudioSource::is_paused() const {
  AudioEngine* a = audio();
  return a && a->mixer().state(id_, a->stream_sec()) == PlayState::Paused;
}

void AudioSource::play_one_shot(const ClipPtr& clip, float volume_scale) {
  if (AudioEngine* a = audio()) a->mixer().play_one_shot(id_, clip, volume_scale);
}

void AudioSource::spectrum(std::span<float, Spectrum::kBins> out) const {
  AudioEngine* a = audio();
  if (!a) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  // Analysis works on a local copy of the channel's output, which starts as zeros. The analyser
  // belongs to the engine and is shared by its sources.
  std::array<float, Mixer::kTapFrames> tap{};
  a->mixer().copy_tap(id_, tap);
  a->spectrum().analyse(tap, out);
}

}  // namespace engine
