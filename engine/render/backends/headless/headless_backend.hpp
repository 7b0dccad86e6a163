#pragma once
// Headless back end: SDL's software renderer drawing into a memory surface. No window and no
// video driver; the output is the same bytes on every run, so screenshots can be compared.
#include "engine/render/render_backend.hpp"

namespace engine {

class HeadlessBackend final : public RenderBackend {
 public:
  HeadlessBackend(int width, int height);
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  SDL_Renderer* renderer() override { return renderer_; }
  int width() const override { return surface_ ? surface_->w : 0; }
  int height() const override { return surface_ ? surface_->h : 0; }
  bool draws_every_frame() const override { return false; }
  void present() override;
  bool save_png(const std::filesystem::path& file) override;

  // The drawn pixels (ARGB8888), with every queued draw finished.
  SDL_Surface* surface();
  // One pixel as 0xAARRGGBB; x, y in pixels from the top-left.
  Uint32 pixel(int x, int y);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine
