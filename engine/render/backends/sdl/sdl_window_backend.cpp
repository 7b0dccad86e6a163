/*
 * Opens the SDL window and its renderer, and turns OS events into engine input. pump() drains the
 * queue and hands each event to window_event(), window_key() or pointer_event(), which share the
 * letterbox viewport, the output size and the finger table. refresh_size() recomputes the viewport
 * and output size after a resize or a fullscreen switch, and pointer mapping depends on both being
 * current. windowed_ follows the window only while it is not fullscreen, so placement() can still
 * give the windowed frame during fullscreen.
 */
#include "engine/render/backends/sdl/sdl_window_backend.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/input_events.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// A window needs this much of itself, its top edge included, on a display to count as placed.
constexpr int kMinVisiblePx = 120;

// Each display is tested alone, so overlaps on two displays are not added up. With x = -500 and
// width 600 on a display spanning 0 to 1920, the overlap is 100 - 0 = 100, under 120, and the
// placement is refused. A window taller than the usable height is refused too.
bool on_a_display(const WindowPlacement& p) {
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(d, &usable) != 0) continue;
    const int w = std::min(p.x + p.width, usable.x + usable.w) - std::max(p.x, usable.x);
    const bool top_inside = p.y >= usable.y && p.y < usable.y + usable.h - kMinVisiblePx;
    if (w >= kMinVisiblePx && top_inside && p.height <= usable.h) return true;
  }
  return false;
}

// The frame time of an SDL event: SDL stamps events in milliseconds of its own tick count when
// the OS delivers them; their age now, taken off the frame clock's reading now, places them on the
// frame-time scale whatever the delay between the event and this pump.
double event_frame_time(Engine& engine, Uint32 timestamp_ms) {
  // Unsigned subtraction survives the wrap of the 32-bit stamp: a stamp of 4294967290 read at tick
  // 4294967300 (4 after the cast) gives an age of 10 ms. A stamp slightly ahead of now gives a
  // huge age, which the next line turns into 0.
  const Uint32 age_ms = static_cast<Uint32>(SDL_GetTicks64()) - timestamp_ms;
  const double age_sec = age_ms < 1000u ? age_ms / 1000.0 : 0.0;  // wrapped or stale: treat as now
  return engine.frame_time_of(engine.clock().now_sec() - age_sec);
}

}  // namespace

WindowPlacement fitted_window(int display, float aspect) {
  // These bounds stand in when the display cannot be queried, so a usable size still comes out.
  SDL_Rect usable{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) spdlog::warn("display {}: {}", display, SDL_GetError());
  WindowPlacement p;
  // On a 1920x1040 usable area with aspect 1080/2340, the height is 936 and the width 432, placed
  // 744 from the left and 52 from the top of that area.
  p.height = std::max(200, static_cast<int>(std::lround(0.9 * usable.h)));
  p.width = std::max(100, static_cast<int>(std::lround(p.height * aspect)));
  if (p.width > usable.w) {  // a very wide aspect on a narrow display
    p.width = usable.w;
    // The height is derived again from the reduced width to keep the aspect: 600x1000 usable with
    // aspect 1.5 first gives 1350x900, then 600x400.
    p.height = static_cast<int>(std::lround(p.width / aspect));
  }
  p.x = usable.x + (usable.w - p.width) / 2;
  p.y = usable.y + (usable.h - p.height) / 2;
  return p;
}

bool SdlWindowBackend::visible() const {
  const char* driver = ok() ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Each early return leaves renderer_ null, which is what ok() reports. Video has to be initialised
// first, because checking the placement and fitting a window both query the displays.
SdlWindowBackend::SdlWindowBackend(const WindowOptions& o) : aspect_(o.aspect) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    spdlog::warn("no video: {}", SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as fingers only
  windowed_ = o.placement && on_a_display(*o.placement) ? *o.placement : fitted_window(0, aspect_);
  // An explicit size wins over both the saved placement and the fitted window, and drops their
  // position.
  if (o.size_px) {
    windowed_.width = o.size_px->first;
    windowed_.height = o.size_px->second;
    windowed_.x = windowed_.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(o.title.c_str(), windowed_.x, windowed_.y, windowed_.width, windowed_.height, flags);
  if (!window_) {
    spdlog::warn("cannot open a window: {}", SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!renderer_) {
    // The software renderer is the second try, so a machine without acceleration still gets a
    // window.
    spdlog::warn("no accelerated renderer ({}); using the software one", SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    spdlog::error("cannot make a renderer: {}", SDL_GetError());
    return;
  }
  // SDL delivers SDL_TEXTINPUT events only while text input is on; pump() relies on them for typed
  // text.
  SDL_StartTextInput();
  // Reads back where the window really went, which replaces the SDL_WINDOWPOS_CENTERED marker with
  // coordinates. In fullscreen this would be the fullscreen position, so it is skipped.
  if (!o.fullscreen) SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  refresh_size();
}

void SdlWindowBackend::show_error(const std::string& title, const std::string& message) {
  spdlog::error("{}", message);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0)
    spdlog::warn("no message box: {}", SDL_GetError());
}

SdlWindowBackend::~SdlWindowBackend() {
  // The renderer belongs to the window and is destroyed before it.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// A failed query or an empty size keeps the last good values, so the viewport is not computed from
// a zero size. The Device size is set before the rect transforms are invalidated, so layout done
// afterwards reads the new size.
void SdlWindowBackend::refresh_size() {
  int w = 0, h = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  output_w_ = w;
  output_h_ = h;
  viewport_ = letterbox(w, h, aspect_);
  const SDL_Rect r{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
  SDL_RenderSetViewport(renderer_, &r);
  Device::get().set_screen_size(viewport_.width, viewport_.height);
  RectTransform::invalidate_all();
  needs_redraw = true;
}

Vec2 SdlWindowBackend::window_to_viewport(float x, float y) const {
  // Mouse coordinates are window points; the renderer may have more pixels (high-dpi).
  int ww = 1, wh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  // A 540x1170 point window with a 1080x2340 pixel output gives a factor of 2, so a click at (100,
  // 200) becomes pixel (200, 400) before the letterbox offset is applied. A zero window size falls
  // back to a factor of 1.
  const float kx = ww > 0 ? static_cast<float>(output_w_) / static_cast<float>(ww) : 1.0f;
  const float ky = wh > 0 ? static_cast<float>(output_h_) / static_cast<float>(wh) : 1.0f;
  return to_viewport(viewport_, {x * kx, y * ky});
}

void SdlWindowBackend::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

bool SdlWindowBackend::save_png(const std::filesystem::path& file) {
  if (!renderer_) return false;
  // The surface has the size of the whole output, not of the viewport. SDL leaves the back buffer
  // undefined after a present, so the pixels are meaningful only between drawing and present().
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, output_w_, output_h_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  // Reading goes through the viewport: widen it to the whole window for the read.
  SDL_RenderSetViewport(renderer_, nullptr);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  // The letterbox viewport is put back whether or not the read worked; otherwise the next frame
  // would be drawn across the bars.
  const SDL_Rect r{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
  SDL_RenderSetViewport(renderer_, &r);
  if (!ok) spdlog::error("cannot read the window's pixels: {}", SDL_GetError());
  ok = ok && write_png_atomically(s, file);
  SDL_FreeSurface(s);
  return ok;
}

bool SdlWindowBackend::fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
  // modes.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindowBackend::set_fullscreen(bool on) {
  // Asking for the current state does nothing, so the callback does not fire for it.
  if (!window_ || on == fullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  // Sizes are refreshed before the callback runs, so the callback already sees the new viewport. A
  // refused switch returns above without calling it.
  refresh_size();
  if (on_fullscreen_changed) on_fullscreen_changed(on);
}

WindowPlacement SdlWindowBackend::placement() const { return windowed_; }

void SdlWindowBackend::set_size(int width, int height) {
  if (!window_) return;
  SDL_SetWindowSize(window_, width, height);
  // Refreshing here makes the new size count at once, without waiting for pump() to deliver the
  // size event.
  refresh_size();
}

void SdlWindowBackend::set_vsync(bool on) {
  if (renderer_ && SDL_RenderSetVSync(renderer_, on ? 1 : 0) != 0) spdlog::warn("vsync {}: {}", on, SDL_GetError());
}

int SdlWindowBackend::refresh_rate() const {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  // SDL returns a negative display index on error; display 0 is asked instead.
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void SdlWindowBackend::wait_for_event(double timeout_sec) {
  const int ms = static_cast<int>(timeout_sec * 1000.0);
  // The null event leaves the pending event in the queue for pump(). Waits under one millisecond
  // truncate to 0 and return at once, and negative ones are skipped because SDL takes -1 as
  // waiting forever.
  if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

// Returns -1 for an unknown finger unless allocate is set, which only a finger-down does. Motion
// or lift of a finger that focus loss already cancelled is therefore dropped.
int SdlWindowBackend::finger_pointer(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The lowest free pointer id from 1, so ids stay small and are reused.
  auto taken = [this](int id) {
    for (auto& [f, p] : fingers_)
      if (p == id) return true;
    return false;
  };
  // Counting starts at 1 because 0 is the mouse. With ids 1 and 2 down, lifting the first finger
  // frees 1, and the next finger to touch gets 1 again.
  int id = 1;
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

void SdlWindowBackend::window_event(const SDL_WindowEvent& e, InputEvents* input) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      refresh_size();
      // Fullscreen sizes are not recorded, or placement() would lose the windowed frame.
      if (!fullscreen()) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!fullscreen()) SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      needs_redraw = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!input) break;
      // Pointers are cancelled before the table is cleared, since the table holds their ids, and
      // before the app hears of the focus loss.
      for (auto& [f, p] : fingers_) input->pointer_cancel(p);
      fingers_.clear();
      input->app(InputEvent::AppState::FocusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (input) input->app(InputEvent::AppState::FocusGained);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      if (input) input->app(InputEvent::AppState::Background);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      needs_redraw = true;
      if (input) input->app(InputEvent::AppState::Foreground);
      break;
    default:
      break;
  }
}

bool SdlWindowBackend::window_key(const SDL_KeyboardEvent& e) {
  const bool f11 = e.keysym.sym == SDLK_F11;
  const bool alt_enter = (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT);
  if (!f11 && !alt_enter) return false;
  // Key-ups and repeats are taken as well, but only the first press toggles, so holding F11
  // switches once.
  if (e.type == SDL_KEYDOWN && !e.repeat) toggle_fullscreen();
  return true;
}

void SdlWindowBackend::pointer_event(const SDL_Event& e, Engine& engine, InputEvents& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events that SDL makes up from touches are dropped, as the finger itself already
      // arrives as a pointer; handling both would report one tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      const Vec2 p = window_to_viewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      const double t = event_frame_time(engine, e.button.timestamp);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        input.pointer_down(0, p.x, p.y, t);
      else
        input.pointer_up(0, p.x, p.y, t);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        const Vec2 p = window_to_viewport(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.pointer_move(0, p.x, p.y, event_frame_time(engine, e.motion.timestamp));
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        int mx = 0, my = 0;
        // The position is asked from SDL's mouse state and mapped like any other mouse point.
        SDL_GetMouseState(&mx, &my);
        const Vec2 p = window_to_viewport(static_cast<float>(mx), static_cast<float>(my));
        // A flipped wheel reports its amounts with the opposite sign; multiplying by -1 brings
        // both directions to one convention.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.wheel(p.x, p.y, e.wheel.preciseX * flip, e.wheel.preciseY * flip);
      }
      break;
    // pump() forwards only finger events besides the mouse ones, so reading e.tfinger is valid
    // here. Fractions are scaled straight to output pixels, without the window-point step.
    default: {  // fingers: positions are fractions of the window
      const int id = finger_pointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      const Vec2 p = to_viewport(viewport_, {e.tfinger.x * static_cast<float>(output_w_),
                                             e.tfinger.y * static_cast<float>(output_h_)});
      const double t = event_frame_time(engine, e.tfinger.timestamp);
      if (e.type == SDL_FINGERDOWN) input.pointer_down(id, p.x, p.y, t);
      if (e.type == SDL_FINGERMOTION) input.pointer_move(id, p.x, p.y, t);
      if (e.type == SDL_FINGERUP) {
        input.pointer_up(id, p.x, p.y, t);
        // The id is released only after pointer_up() has used it.
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
  }
}

// Runs until the queue is empty, even after a quit event, which only makes a request to the
// engine. With a null input, window events are still handled and pointer, key and text events are
// discarded.
void SdlWindowBackend::pump(Engine& engine, InputEvents* input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.request_quit();
        break;
      case SDL_WINDOWEVENT:
        window_event(e.window, input);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (input) input->app(InputEvent::AppState::Background);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (input) input->app(InputEvent::AppState::Foreground);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (input) pointer_event(e, engine, *input);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The window keys are checked before the null test, so F11 and Alt+Enter work without an
        // input target.
        if (window_key(e.key) || !input) break;
        const double t = event_frame_time(engine, e.key.timestamp);
        if (e.type == SDL_KEYDOWN)
          input->key_down(SDL_GetKeyName(e.key.keysym.sym), e.key.repeat != 0, t);
        else
          input->key_up(SDL_GetKeyName(e.key.keysym.sym), t);
        break;
      }
      case SDL_TEXTINPUT:
        if (input) input->text_input(e.text.text);
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
