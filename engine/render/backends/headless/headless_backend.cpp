/*
 * Draws with SDL's software renderer into a memory surface, from which pixels are read or saved as
 * PNG. SDL may hold draws back in a batch, so surface() flushes the renderer first, and pixel()
 * and save_png() both go through it. write_png_atomically() is shared with the window back end.
 */
#include "engine/render/backends/headless/headless_backend.hpp"

#include <SDL_image.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace engine {

bool write_png_atomically(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays on one file system and swaps
  // the picture in one step; a failed save leaves the old picture in place.
  auto tmp = file;
  tmp += ".tmp";
  if (IMG_SavePNG(surface, tmp.c_str()) != 0) {
    spdlog::error("cannot write {}: {}", file.string(), IMG_GetError());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // IMG_SavePNG closes the file; flush it to disk before it replaces the old one.
  if (FILE* f = std::fopen(tmp.c_str(), "rb")) {
    ::fsync(fileno(f));
    std::fclose(f);
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    spdlog::error("cannot write {}: {}", file.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

HeadlessBackend::HeadlessBackend(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    spdlog::error("cannot make a {}x{} surface: {}", width, height, SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) spdlog::error("cannot make the software renderer: {}", SDL_GetError());
}

HeadlessBackend::~HeadlessBackend() {
  // The renderer draws into the surface, so it has to go first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void HeadlessBackend::present() {
  if (renderer_) SDL_RenderFlush(renderer_);
}

SDL_Surface* HeadlessBackend::surface() {
  if (renderer_) SDL_RenderFlush(renderer_);
  return surface_;
}

Uint32 HeadlessBackend::pixel(int x, int y) {
  SDL_Surface* s = surface();
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  // Rows are pitch bytes apart, which may be more than w * 4.
  return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
}

bool HeadlessBackend::save_png(const std::filesystem::path& file) { return write_png_atomically(surface(), file); }

}  // namespace engine
