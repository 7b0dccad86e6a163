/*
 * Turns an audio spectrum into the fill of a row of bars. Each frame update() refreshes _samples,
 * asks BarTarget() for a target per bar and eases the fill towards it. GetNow() and Mute() write
 * fills directly, whatever isPlay says.
 */
#include "src/gameplay/audio_visualization_2d.hpp"

#include <algorithm>
#include <array>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/spectrum.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/effect_random.hpp"

namespace cadenza {

void AudioVisualization2D::start() {
  _samples.assign(static_cast<std::size_t>(std::max(0, _sampleLenght)), 0.0f);
  if (_uiList.empty()) {
    std::vector<engine::Image*> found;
    for (std::size_t i = 0; i < node().child_count(); ++i) node().child(i)->get_components_in_children(found);
    _uiList = found;
  }
}

// The weight grows with the square of the distance to the nearer end of the row, so n must be
// above 0. With n = 64, LerpNum = 50 and s = 0.01, bar 10 gets (50 + 2.15) * 0.01, about 0.52.
float AudioVisualization2D::BarTarget(int i, int n, float s) const {
  const int half = n / 2;
  float v;
  if (i < half) {
    v = (0.5f * static_cast<float>(i * i) + 0.25f * LerpNum * static_cast<float>(i + 1) / static_cast<float>(n)) * s;
  } else {
    const float k = static_cast<float>(n - 1 - i);
    v = (0.5f * k * k + 0.25f * LerpNum * static_cast<float>(n - i) / static_cast<float>(n)) * s;
  }
  v = std::clamp(v, 0.0f, 1.0f);
  // This comes after the clamp, so targets here can reach 5. For n = 64 it applies from bar 49 on:
  // bar 53 mirrors bar 10 but gets about 2.6.
  if (i >= half && i > 0.75f * static_cast<float>(n)) v *= 5.0f;
  return v;
}

void AudioVisualization2D::ReadSpectrum() {
  _samples.resize(static_cast<std::size_t>(std::max(0, _sampleLenght)));
  if (spectrumSource) {
    spectrumSource(_samples);
    return;
  }
  engine::AudioSource* src = _audio;
  // An assigned _audio wins over the sound manager's channel; with neither, the samples become
  // zero and the bars sink.
  if (!src && engine::Engine::exists())
    if (auto* sm = engine::Engine::get().find_component<SoundManager>()) src = sm->audioSource;
  if (!src) {
    std::fill(_samples.begin(), _samples.end(), 0.0f);
    return;
  }
  std::array<float, engine::Spectrum::kBins> bins{};
  src->spectrum(bins);
  for (std::size_t i = 0; i < _samples.size(); ++i) _samples[i] = i < bins.size() ? bins[i] : 0.0f;
}

void AudioVisualization2D::update(float dt) {
  if (!isPlay || _uiList.empty()) return;
  ReadSpectrum();
  const int n = static_cast<int>(_uiList.size());
  // At 12 and 1/60 s a bar covers a fifth of its gap. The cap keeps a long frame from overshooting
  // the target.
  const float k = std::min(1.0f, UpLerp * dt);
  for (int i = 0; i < n; ++i) {
    engine::Image* bar = _uiList[static_cast<std::size_t>(i)];
    if (!bar) continue;
    // Bars beyond the last sample read 0 and so ease down to empty.
    const float s = i < static_cast<int>(_samples.size()) ? _samples[static_cast<std::size_t>(i)] : 0.0f;
    const float target = BarTarget(i, n, s);
    bar->set_fill_amount(bar->fill_amount() + (target - bar->fill_amount()) * k);
  }
}

void AudioVisualization2D::GetNow() {
  for (engine::Image* bar : _uiList) {
    if (!bar) continue;
    const float v = EffectRandom01(seed_) < 0.3f ? 0.5f + 0.3f * EffectRandom01(seed_) : 0.8f * EffectRandom01(seed_);
    bar->set_fill_amount(v);
    // Without a tween manager the burst stays until update() or Mute() changes the fill.
    if (engine::TweenManager::current()) engine::tween_fill_amount(*bar, 0.0f, 0.25f);
  }
}

void AudioVisualization2D::Mute() {
  for (engine::Image* bar : _uiList)
    if (bar) bar->set_fill_amount(0.0f);
}

}  // namespace cadenza
