#pragma once
// MP3 decoding with libmpg123, to float PCM at the file's own rate.
//
// The gapless (LAME/Info) header is honoured, so the encoder delay and padding are trimmed and
// sample 0 of the clip is time 0 of the song. A stream whose header promises more samples than
// it holds is reported as truncated; input with no decodable frame is an error. Any thread: the
// functions keep no state of their own.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/task.hpp"

namespace engine {

Result<ClipPtr> decode_mp3(std::span<const std::uint8_t> bytes, std::string name);
Result<ClipPtr> decode_mp3_file(const std::string& path, std::string name);

// The clip name for a file: its file name without folder and without extension.
std::string clip_name_for_path(const std::string& path);

}  // namespace engine
