#pragma once
// Textures by key. A key is resolved through the registered texture resolvers (newest first),
// then through the current asset set (resource paths, package addresses: engine/assets), then as
// an image file path, absolute or relative to the folders given to add_texture_folder. Decoding is SDL2_image's
// (PNG, JPEG). A key that cannot be resolved is remembered as missing and logged once.
// Main thread only.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// What a resolver hands back: encoded image bytes, a file to read, or pixels made in code
// (ownership of `surface` passes to the caller).
struct TextureData {
  std::filesystem::path file;
  std::string bytes;
  SDL_Surface* surface = nullptr;
};
using TextureResolver = std::function<std::optional<TextureData>(std::string_view key)>;

// Process-wide resolvers, so modules can register theirs before any renderer exists.
int add_texture_resolver(TextureResolver resolver);
void remove_texture_resolver(int id);
void add_texture_folder(std::filesystem::path folder);
void clear_texture_folders();

// Decodes the image a key resolves to; caller frees. Null when nothing resolves or decoding fails.
SDL_Surface* load_texture_surface(std::string_view key);

class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;  // null: missing
    int width = 0;
    int height = 0;
  };

  TextureCache() = default;
  ~TextureCache() { clear(); }
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Textures belong to one renderer; changing it drops them.
  void set_renderer(SDL_Renderer* renderer);
  // The texture for `key`, loaded on first use; entry.texture is null when it is missing.
  const Entry& get(const std::string& key);
  // Adds a texture made elsewhere (tests, generated art) under a key; takes ownership.
  void put(const std::string& key, SDL_Surface* surface);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  SDL_Renderer* renderer_ = nullptr;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
