#pragma once
// The SDL audio back end: output through SDL's audio thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace engine {

// Opens SDL's default output device (SDL_AUDIODRIVER picks the driver): float stereo, asking
// for `rate_hz` and `buffer_frames` per callback; info() tells what the device granted. Returns
// null (and logs why) when no device opens.
std::unique_ptr<AudioDevice> open_sdl_device(int rate_hz, int buffer_frames);

}  // namespace engine
