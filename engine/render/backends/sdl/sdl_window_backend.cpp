#include "engine/render/backends/sdl/sdl_window_backend.hpp"

#include <spdlog/spdlog.h>

#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/input_events.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

bool SdlWindowBackend::visible() const {
  const char* driver = ok() ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

SdlWindowBackend::SdlWindowBackend(const std::string& title, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    spdlog::warn("no video: {}", SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as fingers only
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    spdlog::warn("cannot open a window: {}", SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    spdlog::warn("no accelerated renderer ({}); using the software one", SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    spdlog::error("cannot make a renderer: {}", SDL_GetError());
    return;
  }
  SDL_StartTextInput();
  refresh_size();
}

void SdlWindowBackend::show_error(const std::string& title, const std::string& message) {
  spdlog::error("{}", message);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0)
    spdlog::warn("no message box: {}", SDL_GetError());
}

SdlWindowBackend::~SdlWindowBackend() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowBackend::refresh_size() {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
    width_ = w;
    height_ = h;
    Device::get().set_screen_size(w, h);
    RectTransform::invalidate_all();
  }
}

void SdlWindowBackend::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

bool SdlWindowBackend::save_png(const std::filesystem::path& file) {
  if (!renderer_) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) spdlog::error("cannot read the window's pixels: {}", SDL_GetError());
  ok = ok && write_png_atomically(s, file);
  SDL_FreeSurface(s);
  return ok;
}

int SdlWindowBackend::finger_pointer(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The lowest free pointer id from 1, so ids stay small and are reused.
  auto taken = [this](int id) {
    for (auto& [f, p] : fingers_)
      if (p == id) return true;
    return false;
  };
  int id = 1;
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

namespace {
// The frame time of an SDL event: SDL stamps events in milliseconds of its own tick count when
// the OS delivers them; their age now, taken off the frame clock's reading now, places them on the
// frame-time scale whatever the delay between the event and this pump.
double event_frame_time(Engine& engine, Uint32 timestamp_ms) {
  const Uint32 age_ms = static_cast<Uint32>(SDL_GetTicks64()) - timestamp_ms;
  const double age_sec = age_ms < 1000u ? age_ms / 1000.0 : 0.0;  // wrapped or stale: treat as now
  return engine.frame_time_of(engine.clock().now_sec() - age_sec);
}
}  // namespace

void SdlWindowBackend::pump(Engine& engine, InputEvents* input) {
  // Mouse coordinates are window points; the renderer may have more pixels (high-dpi).
  int ww = 1, wh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  const float kx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  const float ky = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.request_quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refresh_size();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input) {
          for (auto& [f, p] : fingers_) input->pointer_cancel(p);
          fingers_.clear();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (input && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input->pointer_down(0, static_cast<float>(e.button.x) * kx, static_cast<float>(e.button.y) * ky,
                              event_frame_time(engine, e.button.timestamp));
        break;
      case SDL_MOUSEBUTTONUP:
        if (input && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input->pointer_up(0, static_cast<float>(e.button.x) * kx, static_cast<float>(e.button.y) * ky,
                            event_frame_time(engine, e.button.timestamp));
        break;
      case SDL_MOUSEMOTION:
        if (input && e.motion.which != SDL_TOUCH_MOUSEID)
          input->pointer_move(0, static_cast<float>(e.motion.x) * kx, static_cast<float>(e.motion.y) * ky);
        break;
      case SDL_MOUSEWHEEL:
        if (input && e.wheel.which != SDL_TOUCH_MOUSEID) {
          int mx = 0, my = 0;
          SDL_GetMouseState(&mx, &my);
          const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
          input->wheel(static_cast<float>(mx) * kx, static_cast<float>(my) * ky, e.wheel.preciseX * flip,
                       e.wheel.preciseY * flip);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!input) break;
        const int id = finger_pointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        const float x = e.tfinger.x * static_cast<float>(width_), y = e.tfinger.y * static_cast<float>(height_);
        const double t = event_frame_time(engine, e.tfinger.timestamp);
        if (e.type == SDL_FINGERDOWN) input->pointer_down(id, x, y, t);
        if (e.type == SDL_FINGERMOTION) input->pointer_move(id, x, y, t);
        if (e.type == SDL_FINGERUP) {
          input->pointer_up(id, x, y, t);
          fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_KEYDOWN:
        if (input) input->key_down(SDL_GetKeyName(e.key.keysym.sym), e.key.repeat != 0, event_frame_time(engine, e.key.timestamp));
        break;
      case SDL_KEYUP:
        if (input) input->key_up(SDL_GetKeyName(e.key.keysym.sym), event_frame_time(engine, e.key.timestamp));
        break;
      case SDL_TEXTINPUT:
        if (input) input->text_input(e.text.text);
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
