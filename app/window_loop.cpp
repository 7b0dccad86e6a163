/*
 * Turns stored settings into window options, writes window changes back to them, and paces the
 * frame loop by advancing a due time after each frame.
 */
#include "app/window_loop.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "src/core/player_settings.hpp"

namespace app {

engine::WindowOptions window_options(const cadenza::PlayerSettings& settings, int width, int height) {
  engine::WindowOptions o;
  o.fullscreen = settings.fullscreen();
  o.vsync = settings.fps_cap() == 0;
  // Both sizes are needed: a width of 800 with height 0 falls through to the remembered placement.
  if (width > 0 && height > 0) {
    o.size_px = {width, height};
  } else if (auto p = settings.window_placement()) {
    o.placement = engine::WindowPlacement{p->x, p->y, p->width, p->height};
  }
  return o;
}

void remember_fullscreen(engine::SdlWindowBackend& window, cadenza::PlayerSettings& settings) {
  // The callback holds a reference, so the settings must outlive the window's use of it.
  window.on_fullscreen_changed = [&settings](bool on) {
    const std::string refused = settings.set_fullscreen(on);
    if (!refused.empty()) spdlog::warn("fullscreen not remembered: {}", refused);
  };
}

void remember_placement(const engine::SdlWindowBackend& window, cadenza::PlayerSettings& settings) {
  const engine::WindowPlacement p = window.placement();
  if (p.width > 0 && p.height > 0) settings.set_window_placement({p.x, p.y, p.width, p.height});
}

FramePacer::FramePacer(engine::SdlWindowBackend& window, int fps_cap) : window_(window) {
  // The floor of 30 applies only without a cap, and keeps a reported rate of 0 from dividing by
  // zero.
  const int fps = fps_cap > 0 ? fps_cap : std::max(window.refresh_rate(), 30);
  period_ = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
  spdlog::info("frames: at most {} per second, {} while nothing moves", fps, kIdleFps);
}

void FramePacer::frame_done(bool drew) {
  const clock::duration idle = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kIdleFps));
  // With a 60 fps cap an idle frame lasts 33.3 ms, not 16.7; a 20 fps cap keeps its 50 ms either
  // way.
  const clock::time_point due = frame_start_ + (drew ? period_ : std::max(period_, idle));
  const clock::time_point now = clock::now();
  if (now < due) window_.wait_for_event(std::chrono::duration<double>(due - now).count());
  // Counting from the due time stops oversleep adding up, and an early wake still advances a full
  // step. After a stall the start is at most one period back, so missed frames aren't replayed in
  // a burst.
  frame_start_ = std::max(due, clock::now() - period_);
}

}  // namespace app
