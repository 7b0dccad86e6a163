#pragma once
// Spectrum bars: every frame while `isPlay`, each bar's fill eases towards a value taken from the
// music channel's 64-sample spectrum (both halves of the bar row mirror the low bins). GetNow()
// is a random burst that empties in 0.25 s. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {
class Image;
class AudioSource;
}  // namespace engine

namespace cadenza {

class AudioVisualization2D : public engine::Component {
 public:
  float LerpNum = 50.0f;
  float UpLerp = 12.0f;
  int32_t _sampleLenght = 64;
  std::vector<float> _samples;
  engine::AudioSource* _audio = nullptr;  // null: the sound manager's music channel
  std::vector<engine::Image*> _uiList;    // empty: every image below this node, found at start
  bool isPlay = true;
  // Replaces the spectrum read (tests, tools): fills `out` with _sampleLenght values.
  std::function<void(std::vector<float>& out)> spectrumSource;

  // The fill target of bar i of n for spectrum value s (before easing).
  float BarTarget(int i, int n, float s) const;

  void GetNow();
  void Mute();

 protected:
  void start() override;
  void update(float delta_sec) override;

 private:
  void ReadSpectrum();
  std::uint32_t seed_ = 12345u;
};

}  // namespace cadenza
