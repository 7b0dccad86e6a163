#pragma once
// The window's side of a run: its options from the player's settings (remembered place and size,
// fullscreen, the frame-rate cap), and the pace of its frames.
#include <chrono>

#include "engine/render/backends/sdl/sdl_window_backend.hpp"

namespace cadenza {
class PlayerSettings;
}

namespace app {

// `width` × `height` (both > 0) asks for that size, centred; otherwise the remembered place, or a
// window fitted to the display.
engine::WindowOptions window_options(const cadenza::PlayerSettings& settings, int width, int height);
// Keeps the window's fullscreen state in the settings as it changes.
void remember_fullscreen(engine::SdlWindowBackend& window, cadenza::PlayerSettings& settings);
void remember_placement(const engine::SdlWindowBackend& window, cadenza::PlayerSettings& settings);

// Frames no faster than the cap (0: the display's refresh rate, on top of vsync, which a software
// renderer may not honour), and at kIdleFps while frames draw nothing new. Waits end early on an
// OS event, so input is taken at once.
class FramePacer {
 public:
  static constexpr int kIdleFps = 30;
  FramePacer(engine::SdlWindowBackend& window, int fps_cap);
  // After a frame: waits until the next one is due. `drew`: the frame drew something new.
  void frame_done(bool drew);

 private:
  using clock = std::chrono::steady_clock;
  engine::SdlWindowBackend& window_;
  clock::duration period_;
  clock::time_point frame_start_ = clock::now();
};

}  // namespace app
