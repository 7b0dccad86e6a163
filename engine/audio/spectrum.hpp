#pragma once
// A 64-value magnitude spectrum of the last 128 output samples of a channel, Blackman-Harris
// windowed (kissfft real FFT). Value k covers k * rate / 128 Hz; a full-scale sine centred on a
// bin reads about 0.5 there. Owns its FFT plan and buffers: analyse() allocates nothing.
#include <array>
#include <span>

struct kiss_fftr_state;

namespace engine {

class Spectrum {
 public:
  static constexpr int kBins = 64;
  static constexpr int kFftSize = 2 * kBins;

  Spectrum();
  ~Spectrum();
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  // `samples` holds at least kFftSize values; the last kFftSize are analysed.
  void analyse(std::span<const float> samples, std::span<float, kBins> out);

 private:
  kiss_fftr_state* plan_;
  std::array<float, kFftSize> window_{};
  std::array<float, kFftSize> input_{};
  float window_sum_ = 0.0f;
  struct Complex {
    float r, i;
  };
  std::array<Complex, kBins + 1> output_{};
};

}  // namespace engine
