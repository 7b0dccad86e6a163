/*
 * Renders channels and one-shot voices into one interleaved stereo buffer and tells the main
 * thread where each channel is. Calls that move a channel's line go through reanchor(), which
 * bumps serial; the next mix() notices the new serial and derives frame_pos again. Between such
 * changes mix() advances frame_pos by itself from buffer to buffer. A clip that runs out is only
 * silenced in mix(): state() and position_sec() already report it as stopped, and
 * settle_finished() then stores that.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Mixer(int rate_hz) : rate_hz_(rate_hz) {}

// The caller holds mutex_. The generation makes stale ids miss: an id for slot 3, generation 5
// finds nothing once that slot has been handed out again as generation 6.
Mixer::Channel* Mixer::find(ChannelId id) {
  if (id.slot < 0 || id.slot >= kMaxChannels) return nullptr;
  Channel& c = channels_[id.slot];
  return c.in_use && c.generation == id.generation ? &c : nullptr;
}

const Mixer::Channel* Mixer::find(ChannelId id) const {
  return const_cast<Mixer*>(this)->find(id);
}

ChannelId Mixer::create_channel() {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < kMaxChannels; ++i) {
    Channel& c = channels_[i];
    if (c.in_use) continue;
    ClipPtr old = std::move(c.clip);  // a previous owner's clip, normally already released
    // Taken before the reset below, which would put the generation back to 0 and let old ids match
    // again.
    std::uint32_t gen = c.generation + 1;
    // The reset leaves serial at 1 and applied_serial at 0, so the first mix() derives a fresh
    // frame_pos.
    c = Channel{};
    c.in_use = true;
    c.generation = gen;
    return ChannelId{i, gen};
  }
  return ChannelId{};
}

void Mixer::destroy_channel(ChannelId id) {
  // Declared before the lock and so destroyed after the unlock: if this is the last reference, the
  // clip is freed without keeping mix() waiting.
  ClipPtr old;
  std::lock_guard lock(mutex_);
  if (Channel* c = find(id)) {
    old = std::move(c->clip);
    c->in_use = false;
    c->state = PlayState::Stopped;
  }
}

// The caller holds mutex_. Anchored at position 1 s and stream time 10 s with pitch 2, stream time
// 12 gives 1 + 2 * 2 = 5 s; a looping 4 s clip wraps that to 1 s. Without loop the result may lie
// past the end, which callers check for themselves.
double Mixer::line_pos(const Channel& c, double stream_sec) const {
  if (c.state != PlayState::Playing || !c.clip) return c.anchor_pos_sec;
  double pos = c.anchor_pos_sec + (stream_sec - c.anchor_stream_sec) * c.pitch;
  const double len = c.clip->length_sec();
  if (c.loop && len > 0.0 && pos >= len) pos = std::fmod(pos, len);
  return std::max(0.0, pos);
}

// line_pos() depends on state, pitch and the old anchor, so a caller that wants to keep the
// current position must read it before changing any of these.
void Mixer::reanchor(Channel& c, double pos_sec, double stream_sec) {
  c.anchor_pos_sec = pos_sec;
  c.anchor_stream_sec = stream_sec;
  ++c.serial;
}

ClipPtr Mixer::set_clip(ChannelId id, ClipPtr clip, double /*stream_sec*/) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  // Setting the same clip again leaves playback undisturbed. The argument is handed back here too,
  // so the caller drops it outside the lock.
  if (!c || c->clip == clip) return clip;
  std::swap(c->clip, clip);
  // A new clip starts from the top and does not play until asked to.
  c->state = PlayState::Stopped;
  reanchor(*c, 0.0, 0.0);
  return clip;
}

void Mixer::set_loop(ChannelId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Channel* c = find(id)) c->loop = loop;
}

void Mixer::set_mute(ChannelId id, bool mute) {
  std::lock_guard lock(mutex_);
  if (Channel* c = find(id)) c->mute = mute;
}

void Mixer::set_volume(ChannelId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Channel* c = find(id)) c->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::set_pitch(ChannelId id, float pitch, double stream_sec) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  if (!c) return;
  pitch = std::clamp(pitch, 0.0f, 8.0f);
  if (pitch == c->pitch) return;
  // The position is read with the old pitch. After 4 s at pitch 1, a change to 2 stays at 4 s;
  // storing the pitch first would make it jump to 8 s.
  reanchor(*c, line_pos(*c, stream_sec), stream_sec);
  c->pitch = pitch;
}

void Mixer::set_position(ChannelId id, double pos_sec, double stream_sec) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  if (!c) return;
  // Without a clip the allowed range shrinks to 0. A position equal to the length is accepted, and
  // play() then starts from the top.
  double len = c->clip ? c->clip->length_sec() : 0.0;
  reanchor(*c, std::clamp(pos_sec, 0.0, len), stream_sec);
}

void Mixer::play(ChannelId id, double stream_sec) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  if (!c || !c->clip || c->state == PlayState::Playing) return;
  double pos = c->anchor_pos_sec;
  if (pos >= c->clip->length_sec()) pos = 0.0;  // played to the end: start over
  c->state = PlayState::Playing;
  reanchor(*c, pos, stream_sec);
}

void Mixer::pause(ChannelId id, double stream_sec) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  if (!c || c->state != PlayState::Playing) return;
  // Read while the state is still Playing; afterwards line_pos() would return the old anchor and
  // the time played since would be lost.
  double pos = line_pos(*c, stream_sec);
  c->state = PlayState::Paused;
  reanchor(*c, pos, stream_sec);
}

void Mixer::stop(ChannelId id) {
  std::lock_guard lock(mutex_);
  Channel* c = find(id);
  if (!c) return;
  c->state = PlayState::Stopped;
  reanchor(*c, 0.0, 0.0);
}

// Until this has run, play() on a channel that ran out does nothing, because its stored state is
// still Playing.
void Mixer::settle_finished(double stream_sec) {
  std::lock_guard lock(mutex_);
  for (Channel& c : channels_) {
    if (!c.in_use || c.state != PlayState::Playing || c.loop || !c.clip) continue;
    double pos = c.anchor_pos_sec + (stream_sec - c.anchor_stream_sec) * c.pitch;
    if (pos >= c.clip->length_sec()) {
      c.state = PlayState::Stopped;
      reanchor(c, 0.0, 0.0);
    }
  }
}

double Mixer::position_sec(ChannelId id, double stream_sec) const {
  std::lock_guard lock(mutex_);
  const Channel* c = find(id);
  if (!c || !c->clip) return 0.0;
  if (c->state == PlayState::Playing && !c->loop) {
    double pos = line_pos(*c, stream_sec);
    return pos >= c->clip->length_sec() ? 0.0 : pos;  // ran off the end: stopped
  }
  return line_pos(*c, stream_sec);
}

PlayState Mixer::state(ChannelId id, double stream_sec) const {
  std::lock_guard lock(mutex_);
  const Channel* c = find(id);
  if (!c) return PlayState::Stopped;
  if (c->state == PlayState::Playing && !c->loop && c->clip &&
      c->anchor_pos_sec + (stream_sec - c->anchor_stream_sec) * c->pitch >= c->clip->length_sec())
    return PlayState::Stopped;
  return c->state;
}

void Mixer::copy_tap(ChannelId id, std::span<float, kTapFrames> out) const {
  std::lock_guard lock(mutex_);
  const Channel* c = find(id);
  if (!c || c->state != PlayState::Playing) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  // tap_head is the next slot to write and therefore the oldest sample: with tap_head 10, out[0]
  // is tap[10] and out[255] is tap[9]. One-shot voices are not recorded in the tap.
  for (int i = 0; i < kTapFrames; ++i) out[i] = c->tap[(c->tap_head + i) % kTapFrames];
}

void Mixer::play_one_shot(ChannelId id, const ClipPtr& clip, float volume_scale) {
  if (!clip || clip->frames() == 0) return;
  ClipPtr old;
  std::lock_guard lock(mutex_);
  if (!find(id)) return;
  Voice* v = nullptr;
  for (Voice& candidate : voices_)
    if (!candidate.active) {
      v = &candidate;
      break;
    }
  if (!v)
    v = &*std::min_element(voices_.begin(), voices_.end(),
                           [](const Voice& a, const Voice& b) { return a.started < b.started; });
  old = std::move(v->clip);  // released after the lock, on this thread
  v->clip = clip;
  v->active = true;
  // The voice keeps the channel's id, so mix() can tell when the channel was destroyed or its slot
  // reused.
  v->slot = id.slot;
  v->generation = id.generation;
  v->frame_pos = 0.0;
  v->volume_scale = std::max(0.0f, volume_scale);
  // The growing counter orders voices by age for the takeover above.
  v->started = ++voice_counter_;
}

int Mixer::active_voices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

namespace {

// One interpolated frame of `clip` at fractional frame `pos` (0 <= pos < frames).
inline void sample_at(const AudioClip& clip, double pos, bool loop, float& left, float& right) {
  const auto i0 = static_cast<std::int64_t>(pos);
  std::int64_t i1 = i0 + 1;
  const std::int64_t n = clip.frames();
  // Position 2.25 between samples 0.4 and 0.8 gives 0.4 + 0.4 * 0.25 = 0.5.
  const float frac = static_cast<float>(pos - static_cast<double>(i0));
  const float* s = clip.samples().data();
  // The last frame has no right neighbour: a loop blends into frame 0, anything else fades to
  // silence.
  if (i1 >= n) i1 = loop ? 0 : -1;
  if (clip.channels() == 1) {
    float a = s[i0];
    float b = i1 >= 0 ? s[i1] : 0.0f;
    left = right = a + (b - a) * frac;
  } else {
    float al = s[2 * i0], ar = s[2 * i0 + 1];
    float bl = i1 >= 0 ? s[2 * i1] : 0.0f, br = i1 >= 0 ? s[2 * i1 + 1] : 0.0f;
    left = al + (bl - al) * frac;
    right = ar + (br - ar) * frac;
  }
}

}  // namespace

void Mixer::mix(float* out, int frames, std::uint64_t frames_before) {
  // Everything below adds to the buffer, so it must start from silence.
  std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
  const double buffer_start_sec = static_cast<double>(frames_before) / rate_hz_;
  std::lock_guard lock(mutex_);

  for (Channel& c : channels_) {
    if (!c.in_use) continue;
    if (c.applied_serial != c.serial) {
      c.applied_serial = c.serial;
      // The same line the main thread reads: where the anchor says we are at this buffer's start.
      double pos_sec = c.anchor_pos_sec;
      if (c.state == PlayState::Playing)
        pos_sec += (buffer_start_sec - c.anchor_stream_sec) * c.pitch;
      // Position 2 s anchored at stream time 10, pitch 1 and a buffer starting at 10.5 give 2.5 s,
      // or frame 110250 of a 44100 Hz clip.
      c.frame_pos = c.clip ? pos_sec * c.clip->sample_rate_hz() : 0.0;
    }
    if (c.state != PlayState::Playing || !c.clip || c.clip->frames() == 0) continue;
    const AudioClip& clip = *c.clip;
    // Clip frames per output frame, which also resamples: a 22050 Hz clip at pitch 1 on a 44100 Hz
    // device advances by 0.5.
    const double step = static_cast<double>(c.pitch) * clip.sample_rate_hz() / rate_hz_;
    const auto n = static_cast<double>(clip.frames());
    // Mute only zeroes the gain. frame_pos keeps moving, so an unmuted channel is still on its
    // line.
    const float gain = c.mute ? 0.0f : c.volume;
    for (int i = 0; i < frames; ++i) {
      if (c.frame_pos >= n) {
        if (!c.loop) {
          // Ran out: the rest of the tap is silence. The main thread ends the channel.
          for (; i < frames; ++i) {
            c.tap[c.tap_head] = 0.0f;
            c.tap_head = (c.tap_head + 1) % kTapFrames;
          }
          break;
        }
        // fmod keeps the overshoot, so the loop does not drift: 1000.5 in a 1000-frame clip
        // becomes 0.5. It also copes with a position several lengths past the end.
        c.frame_pos = std::fmod(c.frame_pos, n);
      }
      float l = 0.0f, r = 0.0f;
      // A negative position means the anchor lies later in stream time than this frame; the
      // channel stays silent until its line reaches 0.
      if (c.frame_pos >= 0.0) sample_at(clip, c.frame_pos, c.loop, l, r);
      l *= gain;
      r *= gain;
      out[2 * i] += l;
      out[2 * i + 1] += r;
      c.tap[c.tap_head] = 0.5f * (l + r);
      c.tap_head = (c.tap_head + 1) % kTapFrames;
      c.frame_pos += step;
    }
  }

  for (Voice& v : voices_) {
    if (!v.active) continue;
    const Channel& owner = channels_[v.slot];
    if (!owner.in_use || owner.generation != v.generation) {
      // Only the flag is cleared. The clip stays in the voice until play_one_shot() reuses it, so
      // the audio thread does not free it.
      v.active = false;
      continue;
    }
    const AudioClip& clip = *v.clip;
    // Pitch and gain come from the owner in every buffer, so changes reach voices already
    // sounding. The owner's play state is not consulted: one-shots also sound on a stopped
    // channel.
    const double step = static_cast<double>(owner.pitch) * clip.sample_rate_hz() / rate_hz_;
    const auto n = static_cast<double>(clip.frames());
    const float gain = owner.mute ? 0.0f : owner.volume * v.volume_scale;
    for (int i = 0; i < frames; ++i) {
      if (v.frame_pos >= n) {
        v.active = false;
        break;
      }
      float l = 0.0f, r = 0.0f;
      sample_at(clip, v.frame_pos, false, l, r);
      out[2 * i] += l * gain;
      out[2 * i + 1] += r * gain;
      v.frame_pos += step;
    }
  }

  // Overlapping sounds can add up to more than full scale.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
