#pragma once
// "ContactSheet": one screen showing every cover, every skin variant and every flag of a content
// pack, drawn by the game's own renderer, for reviewing the art at a glance.
#include <filesystem>

namespace engine {
class Engine;
}

namespace cadenza {

inline constexpr const char* kContactSheetScene = "ContactSheet";

void RegisterContactSheetScene(engine::Engine& engine, const std::filesystem::path& pack_root);

}  // namespace cadenza
