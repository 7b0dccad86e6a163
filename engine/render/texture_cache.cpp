/*
 * Turns a key into a surface by asking each source in turn, then uploads it as a texture that the
 * cache keeps. The resolvers and folders are shared by the whole process, while each cache holds
 * textures for a single renderer. Surfaces are passed along by ownership: whoever receives one
 * frees it, and put() does so after the upload.
 */
#include "engine/render/texture_cache.hpp"

#include "engine/assets/assets.hpp"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <system_error>

namespace engine {

namespace {

struct Registry {
  std::vector<std::pair<int, TextureResolver>> resolvers;
  std::vector<std::filesystem::path> folders;
  int next_id = 1;
};

// Built on first use, so registration works even during static initialisation.
Registry& registry() {
  static Registry r;
  return r;
}

SDL_Surface* decode(const TextureData& data, std::string_view key) {
  SDL_Surface* s = nullptr;
  if (data.surface) return data.surface;
  if (!data.bytes.empty()) {
    // The memory is not copied, so `data` must outlive the decoding, which finishes on the next
    // line; the 1 there makes SDL_image close the stream.
    SDL_RWops* rw = SDL_RWFromConstMem(data.bytes.data(), static_cast<int>(data.bytes.size()));
    s = IMG_Load_RW(rw, 1);
  } else if (!data.file.empty()) {
    s = IMG_Load(data.file.c_str());
  }
  if (!s) spdlog::warn("cannot decode image for '{}': {}", key, IMG_GetError());
  return s;
}

std::optional<TextureData> resolve_file(std::string_view key) {
  std::filesystem::path p(key);
  std::error_code ec;
  auto try_path = [&](const std::filesystem::path& candidate) -> std::optional<TextureData> {
    if (std::filesystem::is_regular_file(candidate, ec)) return TextureData{candidate, {}};
    auto with_ext = candidate;
    // Appended rather than replacing an extension: "icon.big" tries "icon.big.png".
    with_ext += ".png";
    if (std::filesystem::is_regular_file(with_ext, ec)) return TextureData{with_ext, {}};
    return std::nullopt;
  };
  if (p.is_absolute()) return try_path(p);
  for (const auto& folder : registry().folders)
    if (auto d = try_path(folder / p)) return d;
  return try_path(p);
}

}  // namespace

int add_texture_resolver(TextureResolver resolver) {
  auto& r = registry();
  r.resolvers.emplace_back(r.next_id, std::move(resolver));
  return r.next_id++;
}

void remove_texture_resolver(int id) {
  auto& v = registry().resolvers;
  std::erase_if(v, [id](const auto& p) { return p.first == id; });
}

void add_texture_folder(std::filesystem::path folder) { registry().folders.push_back(std::move(folder)); }
void clear_texture_folders() { registry().folders.clear(); }

SDL_Surface* load_texture_surface(std::string_view key) {
  const auto& resolvers = registry().resolvers;
  // The first resolver to answer settles the key; if its data fails to decode, later sources are
  // not tried.
  for (auto it = resolvers.rbegin(); it != resolvers.rend(); ++it)
    if (auto data = it->second(key)) return decode(*data, key);
  // Built-in resources and package addresses of the current asset set.
  if (auto file = resolve_texture_key(key)) return decode(TextureData{*file, {}, nullptr}, key);
  if (auto data = resolve_file(key)) return decode(*data, key);
  return nullptr;
}

void TextureCache::set_renderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  // Must happen while the old renderer still exists, because SDL frees a renderer's textures along
  // with it.
  clear();
  renderer_ = renderer;
}

void TextureCache::clear() {
  for (auto& [key, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

// Replacing a key destroys its old texture, so entries obtained earlier for it become invalid. A
// null surface stores a missing entry.
void TextureCache::put(const std::string& key, SDL_Surface* surface) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
  Entry e;
  if (surface && renderer_) {
    e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    e.width = surface->w;
    e.height = surface->h;
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  }
  if (surface) SDL_FreeSurface(surface);
  entries_.emplace(key, e);
}

const TextureCache::Entry& TextureCache::get(const std::string& key) {
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  SDL_Surface* s = load_texture_surface(key);
  if (!s) spdlog::warn("texture '{}' not found", key);
  // Stored even when null, which stops later calls from searching and logging again.
  put(key, s);
  return entries_.at(key);
}

}  // namespace engine
