#pragma once
// Decoded audio: interleaved float PCM at the clip's own rate. Clips are immutable once made and
// shared between the main thread and the mixer thread through ClipPtr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sample_rate_hz, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sample_rate_hz() const { return sample_rate_hz_; }
  int channels() const { return channels_; }  // 1 or 2
  // Frames (one sample per channel); sample 0 is time 0.
  std::int64_t frames() const { return frames_; }
  double length_sec() const { return static_cast<double>(frames_) / sample_rate_hz_; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::string name_;
  int sample_rate_hz_;
  int channels_;
  std::int64_t frames_;
  std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

ClipPtr make_clip(std::string name, int sample_rate_hz, int channels, std::vector<float> samples);

}  // namespace engine
