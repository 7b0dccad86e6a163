#pragma once
// The mixer: a fixed table of channels and a fixed pool of one-shot voices, mixed to stereo float.
//
// A channel's position is one straight line through stream time: `anchor_pos_sec` at stream time
// `anchor_stream_sec`, advancing at `pitch` while playing. The main thread moves the anchor
// (seek, play, pause, pitch) and reads positions from it; the mixer thread renders from the same
// line, re-deriving its sample position whenever the anchor changed. So the song clock and the
// samples delivered agree by construction, and a seek is exact at once.
//
// Threads: mix() runs on the audio thread; everything else on the main thread. One mutex guards
// the tables; it is held for one buffer's mix (a fraction of a millisecond). Nothing here
// allocates after construction.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "engine/audio/audio_clip.hpp"

namespace engine {

enum class PlayState : std::uint8_t { Stopped, Playing, Paused };

struct ChannelId {
  int slot = -1;
  std::uint32_t generation = 0;
  bool valid() const { return slot >= 0; }
};

class Mixer {
 public:
  static constexpr int kMaxChannels = 128;
  static constexpr int kVoices = 32;
  static constexpr int kTapFrames = 256;  // per-channel history of output, for the spectrum

  explicit Mixer(int rate_hz);
  int rate_hz() const { return rate_hz_; }

  // Channels (main thread). create returns an invalid id when the table is full.
  ChannelId create_channel();
  void destroy_channel(ChannelId id);

  // Setters take the stream time now, where the channel's line is re-anchored. Each returns
  // nothing; a replaced clip is handed back so it is released outside the lock.
  ClipPtr set_clip(ChannelId id, ClipPtr clip, double stream_sec);
  void set_loop(ChannelId id, bool loop);
  void set_mute(ChannelId id, bool mute);
  void set_volume(ChannelId id, float volume);
  void set_pitch(ChannelId id, float pitch, double stream_sec);
  void set_position(ChannelId id, double pos_sec, double stream_sec);
  void play(ChannelId id, double stream_sec);      // from the current position
  void pause(ChannelId id, double stream_sec);
  void stop(ChannelId id);                         // position back to 0
  // Ends channels that ran past the end of a clip that does not loop. Call once per frame.
  void settle_finished(double stream_sec);

  // Reads (main thread).
  double position_sec(ChannelId id, double stream_sec) const;
  PlayState state(ChannelId id, double stream_sec) const;
  // The channel's last kTapFrames output frames (mono, after volume), oldest first.
  void copy_tap(ChannelId id, std::span<float, kTapFrames> out) const;

  // One-shots (main thread): plays `clip` once through the channel (its volume, mute and pitch),
  // overlapping whatever else plays. All voices busy: the oldest is taken over. No allocation.
  void play_one_shot(ChannelId id, const ClipPtr& clip, float volume_scale);
  int active_voices() const;

  // Audio thread: writes `frames` stereo frames into `out` (2 * frames floats), the ones that
  // follow the `frames_before` already delivered.
  void mix(float* out, int frames, std::uint64_t frames_before);

 private:
  struct Channel {
    bool in_use = false;
    std::uint32_t generation = 0;
    ClipPtr clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    PlayState state = PlayState::Stopped;
    double anchor_pos_sec = 0.0;
    double anchor_stream_sec = 0.0;
    std::uint64_t serial = 1;
    // Mixer thread.
    std::uint64_t applied_serial = 0;
    double frame_pos = 0.0;  // in clip frames
    std::array<float, kTapFrames> tap{};
    int tap_head = 0;
  };
  struct Voice {
    bool active = false;
    int slot = -1;
    std::uint32_t generation = 0;
    ClipPtr clip;
    double frame_pos = 0.0;
    float volume_scale = 1.0f;
    std::uint64_t started = 0;
  };

  Channel* find(ChannelId id);
  const Channel* find(ChannelId id) const;
  double line_pos(const Channel& c, double stream_sec) const;
  void reanchor(Channel& c, double pos_sec, double stream_sec);

  const int rate_hz_;
  mutable std::mutex mutex_;
  std::array<Channel, kMaxChannels> channels_;
  std::array<Voice, kVoices> voices_;
  std::uint64_t voice_counter_ = 0;
};

}  // namespace engine
