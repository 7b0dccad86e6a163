/*
 * Keeps a pointer to the current Assets and passes scene requests and texture lookups on. A new
 * instance takes over and its destructor restores the one before, so nested instances must end in
 * reverse order.
 */
#include "engine/assets/assets.hpp"

#include <cassert>

#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
Assets* g_assets = nullptr;
}

// packages_ keeps a reference to pack_, so pack_ has to stay declared before it.
Assets::Assets(std::filesystem::path pack_root) : pack_(std::move(pack_root)), packages_(pack_), previous_(g_assets) {
  g_assets = this;
}

Assets::~Assets() {
  if (g_assets == this) g_assets = previous_;
}

Assets& Assets::get() {
  assert(g_assets && "no Assets: create one after the Engine");
  return *g_assets;
}

bool Assets::exists() { return g_assets != nullptr; }

Task<Unit> Assets::load_scene(const std::string& name) {
  Engine& engine = Engine::get();
  if (!engine.has_scene(name)) {
    spdlog::error("no scene at address \"{}\"", name);
    return Task<Unit>::failed(Error{"no scene at address \"" + name + "\"", 404});
  }
  engine.load_scene(name);
  // Ready means the request was accepted, not that the scene has loaded.
  return Task<Unit>::ready(Unit{});
}

std::optional<std::filesystem::path> resolve_texture_key(std::string_view key) {
  if (!g_assets) return std::nullopt;
  return g_assets->pack().resolve_texture_key(key);
}

}  // namespace engine
