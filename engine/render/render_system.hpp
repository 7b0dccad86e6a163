#pragma once
// The render phase of the frame: draws the UI through a back end and takes screenshots.
// Owns the fonts, the text engine and the UI renderer, and installs the real text measurer for
// the UI while it lives. A headless back end draws only in frames with a screenshot due.
// Register with attach(engine) (Phase::Render). Main thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/frame_system.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/text_engine.hpp"
#include "engine/render/ttf_text_measurer.hpp"
#include "engine/render/ui_renderer.hpp"

namespace engine {

class Engine;

class RenderSystem final : public FrameSystem {
 public:
  explicit RenderSystem(RenderBackend& backend);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void attach(Engine& engine);
  void detach();
  void run_phase(Phase phase, float delta_sec) override;

  // Draws the current frame now (outside the loop), then presents it.
  void draw_now();
  // A window that holds its last picture: a frame that would look exactly like the last one is
  // neither drawn nor presented (a screenshot or redraw_next() always draws).
  bool skip_unchanged = false;
  void redraw_next() { force_ = true; }
  // Whether the last render phase drew (and presented) a frame.
  bool drew_last() const { return drew_last_; }
  // The next render phase draws and writes that frame to `file` (PNG).
  void request_screenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
  bool screenshot_pending() const { return !screenshot_.empty(); }
  // Result of the last screenshot written.
  bool last_screenshot_ok() const { return last_screenshot_ok_; }
  std::uint64_t frames_drawn() const { return frames_drawn_; }

  FontLibrary& fonts() { return fonts_; }
  TextEngine& text() { return text_; }
  UiRenderer& ui() { return ui_; }
  RenderBackend& backend() { return backend_; }

 private:
  RenderBackend& backend_;
  FontLibrary fonts_;
  TextEngine text_;
  TtfTextMeasurer measurer_;
  UiRenderer ui_;
  Engine* engine_ = nullptr;
  std::filesystem::path screenshot_;
  bool last_screenshot_ok_ = false;
  std::uint64_t frames_drawn_ = 0;
  bool force_ = false;
  bool drew_last_ = false;
};

}  // namespace engine
