// The MP3 decoder entry point takes bytes from the web and the cache: it must fail cleanly on
// anything, and what it accepts must be a well-formed clip.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/mp3_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r = engine::decode_mp3(std::span<const std::uint8_t>(data, size), "fuzz");
  if (!r.ok()) {
    if (r.error().message.empty()) std::abort();
    return 0;
  }
  const engine::AudioClip& clip = *r.value();
  if (clip.frames() <= 0 || clip.sample_rate_hz() <= 0) std::abort();
  if (clip.channels() != 1 && clip.channels() != 2) std::abort();
  if (clip.samples().size() != static_cast<std::size_t>(clip.frames() * clip.channels())) std::abort();
  for (float s : clip.samples())
    if (!std::isfinite(s)) std::abort();
  return 0;
}
