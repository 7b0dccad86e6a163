/*
 * Runs one frame from the UI renderer through an optional PNG to the back end's present. A frame
 * the UI renderer declines to draw is neither saved, counted nor presented.
 */
#include "engine/core/engine.hpp"
#include "engine/render/render_system.hpp"

#include <spdlog/spdlog.h>

#include "engine/ui/text.hpp"

namespace engine {

RenderSystem::RenderSystem(RenderBackend& backend)
    : backend_(backend), text_(fonts_), measurer_(text_), ui_(backend.renderer(), text_) {
  Text::set_measurer(&measurer_);
}

RenderSystem::~RenderSystem() {
  detach();
  // Another measurer may have been installed since, so it is cleared only if still ours.
  if (&Text::measurer() == &measurer_) Text::set_measurer(nullptr);
}

void RenderSystem::attach(Engine& engine) {
  detach();
  engine_ = &engine;
  engine.add_system(Phase::Render, *this);
}

void RenderSystem::detach() {
  if (engine_) engine_->remove_system(*this);
  engine_ = nullptr;
}

void RenderSystem::draw_now() {
  drew_last_ = false;
  if (!backend_.renderer()) return;
  Engine& engine = engine_ ? *engine_ : Engine::get();
  const bool may_skip = skip_unchanged && !force_ && screenshot_.empty();
  // Cleared before drawing, so one redraw request covers one attempt; without a renderer it stays
  // set.
  force_ = false;
  if (!ui_.draw(engine, may_skip)) return;
  drew_last_ = true;
  ++frames_drawn_;
  if (!screenshot_.empty()) {
    last_screenshot_ok_ = backend_.save_png(screenshot_);
    if (last_screenshot_ok_) spdlog::info("screenshot written to {}", screenshot_.string());
    // Cleared even when saving failed, so a bad path is not retried every frame.
    screenshot_.clear();
  }
  backend_.present();
}

void RenderSystem::run_phase(Phase phase, float /*delta_sec*/) {
  if (phase != Phase::Render) return;
  if (backend_.draws_every_frame() || !screenshot_.empty()) draw_now();
}

}  // namespace engine
