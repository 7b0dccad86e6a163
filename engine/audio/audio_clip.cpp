/*
 * Builds immutable clips, forcing the rate to at least 1 and the channels to 1 or 2 so later
 * divisions hold.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>

namespace engine {

// frames_ must be set before samples_ takes the vector; five stereo samples count as two frames.
AudioClip::AudioClip(std::string name, int sample_rate_hz, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sample_rate_hz_(std::max(1, sample_rate_hz)),
      channels_(std::clamp(channels, 1, 2)),
      frames_(static_cast<std::int64_t>(samples.size()) / channels_),
      samples_(std::move(samples)) {}

ClipPtr make_clip(std::string name, int sample_rate_hz, int channels, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), sample_rate_hz, channels,
                                           std::move(samples));
}

}  // namespace engine
