#pragma once
// MyReporterLauncher: the hidden way into the in-game log viewer. While the viewer is closed a
// button "看Log" (200 x 50 screen pixels, its top-left corner at half the screen width, 30 pixels
// from the top) is shown; three presses, each within 1.5 s of the previous, open the viewer:
// a full-screen overlay listing the most recent log lines, closed by its own button.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace spdlog::sinks {
template <class Mutex>
class ringbuffer_sink;
}

namespace cadenza {

class MyReporterLauncher : public engine::Component {
 public:
  static constexpr double kPressGapSec = 1.5;
  static constexpr int kPressesToOpen = 3;
  static constexpr std::size_t kLinesKept = 200;

  bool ViewerOpen() const { return viewer_open_; }
  // A press on the launcher button at frame time `time_sec`.
  void Press(double time_sec);
  void OpenViewer();
  void CloseViewer();
  // The recent log lines the viewer shows, oldest first.
  std::vector<std::string> RecentLines() const;
  engine::Node* Button() const { return button_; }
  engine::Node* Viewer() const { return viewer_; }

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  void build();
  int presses_ = 0;
  double last_press_sec_ = -1.0;
  bool viewer_open_ = false;
  engine::Node* button_ = nullptr;
  engine::Node* viewer_ = nullptr;
  engine::Text* lines_text_ = nullptr;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink<std::mutex>> sink_;
};

}  // namespace cadenza
