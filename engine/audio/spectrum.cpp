/*
 * Windows the newest kFftSize samples, runs a real FFT and scales each magnitude by the window's
 * sum. Plan, window and sum are computed once in the constructor; analyse() overwrites member
 * buffers, so calls on one instance must not overlap.
 */
#include "engine/audio/spectrum.hpp"

#include <cmath>
#include <numbers>

#include <kiss_fftr.h>

namespace engine {

// analyse() passes output_ to kissfft under a cast, which needs both complex types to be two plain
// floats.
static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float));

Spectrum::Spectrum() : plan_(kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr)) {
  // Four-term Blackman-Harris.
  constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
  for (int n = 0; n < kFftSize; ++n) {
    const double x = 2.0 * std::numbers::pi * n / (kFftSize - 1);
    window_[n] = static_cast<float>(a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x));
    window_sum_ += window_[n];
  }
}

Spectrum::~Spectrum() { kiss_fftr_free(plan_); }

void Spectrum::analyse(std::span<const float> samples, std::span<float, kBins> out) {
  if (samples.size() < static_cast<std::size_t>(kFftSize)) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const float* src = samples.data() + (samples.size() - kFftSize);
  for (int n = 0; n < kFftSize; ++n) input_[n] = src[n] * window_[n];
  kiss_fftr(plan_, input_.data(), reinterpret_cast<kiss_fft_cpx*>(output_.data()));
  // The FFT also yields bin kBins, at half the sample rate, which is dropped.
  for (int k = 0; k < kBins; ++k)
    out[k] = std::hypot(output_[k].r, output_[k].i) / window_sum_;
}

}  // namespace engine
