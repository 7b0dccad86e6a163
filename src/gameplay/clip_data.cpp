/*
 * Scans the content pack's resource paths for the first MP3 whose clip name matches and decodes it
 * on the spot; nothing is cached here.
 */
#include "src/gameplay/clip_data.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/assets.hpp"
#include "engine/audio/mp3_decoder.hpp"

namespace cadenza {

engine::ClipPtr ClipData::audiodata(std::string_view name) const {
  if (!engine::Assets::exists() || name.empty()) return nullptr;
  const engine::ContentPack& pack = engine::Assets::get().pack();
  // Resource paths carry no extension; the clip name is the last path component.
  for (const std::string& path : pack.resource_paths()) {
    if (engine::clip_name_for_path(path) != name) continue;
    auto file = pack.resource_file(path);
    // A match of another file type is skipped and the scan goes on, whereas a failed decode below
    // ends it with null.
    if (!file || file->extension() != ".mp3") continue;
    auto clip = engine::decode_mp3_file(file->string(), std::string(name));
    if (!clip) {
      spdlog::error("built-in clip {} cannot be decoded: {}", path, clip.error().message);
      return nullptr;
    }
    return clip.value();
  }
  return nullptr;
}

}  // namespace cadenza
