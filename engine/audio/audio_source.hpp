#pragma once
// A playback channel on a node: clip, position, loop, mute, volume, pitch, playing state, and
// one-shots that overlap whatever the channel plays. Positions are seconds of the clip, read
// against the audio engine's stream time for this frame, so they come from the samples the device
// has consumed and never from summed frame times. Main thread only. Needs an AudioEngine; made
// without one, the channel is silent and reports nothing playing.
#include <array>
#include <span>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource final : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  // Clip. Assigning a different clip stops the channel and moves it to 0.
  const ClipPtr& clip() const { return clip_; }
  void set_clip(ClipPtr clip);

  // Position in seconds of the clip; settable at any time, playing or not.
  float time() const;
  void set_time(float sec);

  // Flags and levels.
  bool loop() const { return loop_; }
  void set_loop(bool loop);
  bool mute() const { return mute_; }
  void set_mute(bool mute);
  float volume() const { return volume_; }  // 0..1
  void set_volume(float volume);
  float pitch() const { return pitch_; }  // playback rate; the clip is resampled
  void set_pitch(float pitch);
  // Start playing as soon as the component wakes, when it has a clip.
  bool play_on_awake = true;

  // Playing state. play() resumes from the current position; stop() returns to 0.
  void play();
  void pause();
  void unpause();
  void stop();
  bool is_playing() const;
  bool is_paused() const;

  // Plays `clip` once over whatever the channel plays, at volume × volume_scale.
  void play_one_shot(const ClipPtr& clip, float volume_scale = 1.0f);

  // Magnitude spectrum of this channel's latest output (zeros when not playing).
  void spectrum(std::span<float, Spectrum::kBins> out) const;

 protected:
  void awake() override;

 private:
  // The audio engine while it lives; null before or after.
  AudioEngine* audio() const {
    auto p = life_.lock();
    return p ? *p : nullptr;
  }

  std::weak_ptr<AudioEngine*> life_;
  ChannelId id_;
  ClipPtr clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
};

}  // namespace engine
