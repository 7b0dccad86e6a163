/*
 * Collects recent log lines in a shared ring and shows them in an overlay that opens after a quick
 * series of presses. awake attaches to the ring and builds both the button and the hidden viewer;
 * the button feeds Press, which calls OpenViewer once enough presses are counted. Opening and
 * closing swap which of the two nodes is active, so they are not shown together.
 */
#include "src/ui/my_reporter_launcher.hpp"

#include <algorithm>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

namespace {
// Without an engine the time stays 0.0, so no gap between button presses is ever too long.
double now_sec() { return engine::Engine::exists() ? engine::Engine::get().time().time_sec : 0.0; }

engine::Node& make_button(engine::Node& parent, const char* name, const char* label) {
  engine::Node& n = parent.add_child(name);
  n.add_component<engine::RectTransform>();
  n.add_component<engine::Image>().color = {0.2f, 0.2f, 0.2f, 0.85f};
  n.add_component<engine::Button>();
  engine::Node& t = n.add_child("Text");
  auto& trt = t.add_component<engine::RectTransform>();
  trt.set_anchors({0, 0}, {1, 1});
  trt.set_size_delta({0, 0});
  auto& text = t.add_component<engine::Text>(label);
  text.alignment = engine::TextAnchor::MiddleCenter;
  // The label covers the whole button, so it must not be a raycast target or it would catch the
  // presses itself.
  text.raycast_target = false;
  return n;
}
}  // namespace

namespace {
// One ring of recent lines for the whole process, hooked into the default logger once (on the
// main thread, at the first launcher) and never unhooked, so worker threads that log never see
// the sink list change under them after that.
std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> recent_lines_sink() {
  static std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = [] {
    auto s = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(MyReporterLauncher::kLinesKept);
    // Each formatted line ends with a newline, so OpenViewer can join them without a separator.
    s->set_pattern("[%H:%M:%S] [%l] %v");
    if (auto logger = spdlog::default_logger()) logger->sinks().push_back(s);
    return s;
  }();
  return sink;
}
}  // namespace

void MyReporterLauncher::awake() {
  sink_ = recent_lines_sink();
  build();
}

// Drops this launcher's reference only; the static in recent_lines_sink keeps the ring and its
// lines.
void MyReporterLauncher::on_destroy() { sink_.reset(); }

void MyReporterLauncher::build() {
  // The button's rectangle is given in screen pixels from the top-left; the canvas works in
  // layout units from the bottom-left.
  const engine::Device& d = engine::Device::get();
  const float scale = engine::Canvas::default_scale();
  const float w_px = static_cast<float>(d.screen_width());
  button_ = &make_button(node(), "看Log", "看Log");
  auto& rt = *button_->get_component<engine::RectTransform>();
  rt.set_anchors({0, 1}, {0, 1});
  rt.set_pivot({0, 1});
  // At scale 2 on a 1080-pixel-wide screen this gives x = 1080 / 2 / 2 = 270 and y = -15 layout
  // units, which is 540 and 30 pixels.
  rt.set_anchored_position({w_px / 2 / scale, -30 / scale});
  rt.set_size_delta({200 / scale, 50 / scale});
  button_->get_component<engine::Button>()->on_click.add([this] { Press(now_sec()); });

  viewer_ = &node().add_child("LogViewer");
  auto& vrt = viewer_->add_component<engine::RectTransform>();
  vrt.set_anchors({0, 0}, {1, 1});
  vrt.set_size_delta({0, 0});
  viewer_->add_component<engine::Image>().color = {0, 0, 0, 0.85f};
  engine::Node& lines = viewer_->add_child("Lines");
  auto& lrt = lines.add_component<engine::RectTransform>();
  lrt.set_anchors({0, 0}, {1, 1});
  lrt.set_size_delta({-40, -200});
  lines_text_ = &lines.add_component<engine::Text>();
  lines_text_->font_size = 26;
  lines_text_->raycast_target = false;
  engine::Node& close = make_button(*viewer_, "Close", "Close");
  auto& crt = *close.get_component<engine::RectTransform>();
  crt.set_anchors({1, 1}, {1, 1});
  crt.set_pivot({1, 1});
  crt.set_anchored_position({-20, -20});
  crt.set_size_delta({200, 80});
  close.get_component<engine::Button>()->on_click.add([this] { CloseViewer(); });
  viewer_->set_active(false);
}

void MyReporterLauncher::Press(double time_sec) {
  if (viewer_open_) return;
  // Only the gap to the previous press counts: presses at 0, 1.4 and 2.8 s open the viewer, while
  // at 0, 1 and 3 s the third starts a new count at 1.
  if (presses_ > 0 && time_sec - last_press_sec_ > kPressGapSec) presses_ = 0;
  ++presses_;
  last_press_sec_ = time_sec;
  if (presses_ >= kPressesToOpen) OpenViewer();
}

std::vector<std::string> MyReporterLauncher::RecentLines() const {
  return sink_ ? sink_->last_formatted() : std::vector<std::string>{};
}

void MyReporterLauncher::OpenViewer() {
  presses_ = 0;
  viewer_open_ = true;
  if (lines_text_) {
    // The text is a snapshot; lines logged while the viewer is open appear at the next opening.
    std::string all;
    for (const std::string& l : RecentLines()) all += l;
    lines_text_->text = std::move(all);
  }
  if (viewer_) viewer_->set_active(true);
  if (button_) button_->set_active(false);
}

void MyReporterLauncher::CloseViewer() {
  viewer_open_ = false;
  if (viewer_) viewer_->set_active(false);
  if (button_) button_->set_active(true);
}

}  // namespace cadenza
