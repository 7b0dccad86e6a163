#pragma once
// A small burst effect: Play() throws `burst` sprites out of the node's centre; each flies
// `spread` units in a random direction while fading out over `lifetime_sec`, then goes. Its start
// colour is drawn between two colours per particle, the way particle systems set "random between
// two colours". Without a tween manager (tools, tests) Play only counts. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/sprite.hpp"

namespace cadenza {

class ParticleEffect : public engine::Component {
 public:
  engine::Sprite sprite;  // empty: plain squares
  engine::Color startColorMin = engine::Color::white();
  engine::Color startColorMax = engine::Color::white();
  int burst = 8;
  float spread = 160.0f;       // layout units
  float lifetime_sec = 0.5f;
  float particle_size = 24.0f;

  void Play();
  void Stop();  // removes live particles at once
  // The start colour: fixed, or random between two.
  void SetStartColor(engine::Color c) { startColorMin = startColorMax = c; }
  void SetStartColor(engine::Color a, engine::Color b) { startColorMin = a, startColorMax = b; }

  int playCount() const { return playCount_; }
  bool isPlaying() const { return *live_ > 0; }

 private:
  int playCount_ = 0;
  std::shared_ptr<int> live_ = std::make_shared<int>(0);  // shared with the particles' tweens
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace cadenza
