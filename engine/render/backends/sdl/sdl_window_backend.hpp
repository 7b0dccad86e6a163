#pragma once
// Window back end: an SDL window (resizable, portrait by default) with a vsync'd renderer, and
// the OS event pump. Mouse is pointer 0, touch fingers are pointers 1, 2, ... in the order they
// touch; keys by SDL key name; text input; wheel. Closing the window asks the engine to quit.
// Resizes update the Device screen size. Main thread only.
#include <SDL.h>

#include <map>
#include <string>

#include "engine/render/render_backend.hpp"

namespace engine {

class Engine;
class InputEvents;

class SdlWindowBackend final : public RenderBackend {
 public:
  SdlWindowBackend(const std::string& title, int width, int height);
  ~SdlWindowBackend() override;
  SdlWindowBackend(const SdlWindowBackend&) = delete;
  SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

  // False when no window could be opened; the caller falls back to headless.
  bool ok() const { return renderer_ != nullptr; }
  // A window someone can see: with no display SDL opens its offscreen or dummy driver instead.
  bool visible() const;

  SDL_Renderer* renderer() override { return renderer_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool draws_every_frame() const override { return true; }
  void present() override;
  bool save_png(const std::filesystem::path& file) override;

  // A message box over no window (for start-up refusals); logged as well. Any thread that owns
  // no window may call it before a window exists.
  static void show_error(const std::string& title, const std::string& message);

  // Drains the OS queue: input into `input` (may be null), quit into `engine`.
  void pump(Engine& engine, InputEvents* input);

 private:
  void refresh_size();
  int finger_pointer(SDL_FingerID finger, bool allocate);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
