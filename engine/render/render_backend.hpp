#pragma once
// Where frames go. Two back ends sit behind this interface: a window (backends/sdl) and
// a headless software surface (backends/headless). Main thread only.
#include <SDL.h>

#include <filesystem>

namespace engine {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual SDL_Renderer* renderer() = 0;
  // Output size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Headless back ends draw only when a frame is wanted (a screenshot); windows draw always.
  virtual bool draws_every_frame() const = 0;
  virtual void present() = 0;
  // Writes what was drawn (before present) to a PNG file, atomically. False on failure (logged).
  virtual bool save_png(const std::filesystem::path& file) = 0;
};

// Writes a surface as PNG through a temporary file and a rename.
bool write_png_atomically(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace engine
