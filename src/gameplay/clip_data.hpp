#pragma once
// Lookup of the audio clips built into the application (effect sounds), by clip name: the file
// name without folder and extension of an MP3 among the content pack's built-in resources.
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace cadenza {

class ClipData {
 public:
  // The decoded clip, or null when there is no such built-in clip (or it cannot be decoded;
  // logged). Main thread; decodes on every call, so callers keep what they use.
  engine::ClipPtr audiodata(std::string_view name) const;
};

}  // namespace cadenza
