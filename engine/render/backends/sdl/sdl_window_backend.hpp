#pragma once
// Window back end: an SDL window with a renderer, and the OS event pump.
//
// The portrait canvas is letterboxed into the window (letterbox.hpp): the Device screen size is
// the viewport's, drawing goes into it and pointer positions are mapped through it, so a tap
// lands on what is drawn under it at any window size, in fullscreen and on high-DPI outputs
// (window points are scaled to output pixels first). F11 and Alt+Enter toggle fullscreen (the
// desktop's resolution) and are not passed on. Mouse is pointer 0, touch fingers are pointers 1,
// 2, ... in the order they touch; keys by SDL key name; text input; wheel. Input events carry
// the time SDL stamped them with, on the frame clock. Focus and minimise/restore arrive as app
// events. Closing the window asks the engine to quit. Main thread only.
#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/render/letterbox.hpp"
#include "engine/render/render_backend.hpp"

namespace engine {

class Engine;
class InputEvents;

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;  // screen coordinates of the windowed frame's inside
};

struct WindowOptions {
  std::string title = "Cadenza";
  // Windowed size and place: a size (centred), else a placement (one off every display counts as
  // none), else a portrait window about 90 % of the display's usable height, centred on it.
  std::optional<std::pair<int, int>> size_px;
  std::optional<WindowPlacement> placement;
  bool fullscreen = false;
  bool vsync = true;
  float aspect = 1080.0f / 2340.0f;  // of the canvas to letterbox
};

class SdlWindowBackend final : public RenderBackend {
 public:
  explicit SdlWindowBackend(const WindowOptions& options);
  ~SdlWindowBackend() override;
  SdlWindowBackend(const SdlWindowBackend&) = delete;
  SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

  // False when no window could be opened; the caller falls back to headless.
  bool ok() const { return renderer_ != nullptr; }
  // A window someone can see: with no display SDL opens its offscreen or dummy driver instead.
  bool visible() const;

  // Drawing: the viewport (the letterboxed canvas), in output pixels.
  SDL_Renderer* renderer() override { return renderer_; }
  int width() const override { return viewport_.width; }
  int height() const override { return viewport_.height; }
  const Viewport& viewport() const { return viewport_; }
  bool draws_every_frame() const override { return true; }
  void present() override;
  // The whole window, bars included.
  bool save_png(const std::filesystem::path& file) override;

  // Window state.
  bool fullscreen() const;
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
  // The windowed size and place (the last one before fullscreen while fullscreen).
  WindowPlacement placement() const;
  void set_size(int width, int height);
  // Called after every fullscreen change, with the new state.
  std::function<void(bool)> on_fullscreen_changed;
  // Set by anything that needs the next frame drawn even if nothing moved (expose, resize);
  // the caller clears it.
  bool needs_redraw = true;
  void set_vsync(bool on);
  // The display's refresh rate (60 when it does not say).
  int refresh_rate() const;

  // Drains the OS queue: input into `input` (may be null), quit into `engine`.
  void pump(Engine& engine, InputEvents* input);
  // Sleeps until an OS event is pending or `timeout_sec` has passed.
  void wait_for_event(double timeout_sec);

  // A message box over no window (for start-up refusals); logged as well.
  static void show_error(const std::string& title, const std::string& message);

 private:
  void refresh_size();
  Vec2 window_to_viewport(float x, float y) const;  // window points to viewport pixels
  int finger_pointer(SDL_FingerID finger, bool allocate);
  void window_event(const SDL_WindowEvent& e, InputEvents* input);
  // F11 and Alt+Enter; true when the key was taken.
  bool window_key(const SDL_KeyboardEvent& e);
  void pointer_event(const SDL_Event& e, Engine& engine, InputEvents& input);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  float aspect_ = 1.0f;
  int output_w_ = 0, output_h_ = 0;
  Viewport viewport_;
  WindowPlacement windowed_;
  std::map<SDL_FingerID, int> fingers_;
};

// The portrait window that fits a display's usable height (about 90 % of it), centred on it.
WindowPlacement fitted_window(int display, float aspect);

}  // namespace engine
