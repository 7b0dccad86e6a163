#pragma once
// PauseMenu: play stands still while the player is away. Esc, the window losing the keyboard
// focus or the game going to the background holds play (Sliders::HoldPlay) and shows the menu:
// Resume counts 3, 2, 1 (a second each) and lets play go on from where it stood; Retry plays the
// song again from its start; Home goes back to the hall. Up and Down move the focus between the
// three, Enter or Space presses the focused one, Esc again resumes. Leaving the window during the
// count-in stops it and shows the menu again. Before play has started Esc is the return control.
// Elements are set by BuildPauseMenu; any may be null. Main thread only.
#include <array>

#include "engine/core/component.hpp"
#include "engine/ui/input_events.hpp"
#include "engine/ui/ui_input.hpp"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace cadenza {

class Sliders;

class PauseMenu : public engine::Component {
 public:
  enum class Choice { Resume, Retry, Home };
  static constexpr int kCountIn = 3;  // seconds counted before play goes on

  Sliders* sliders = nullptr;
  engine::Node* panel = nullptr;      // the menu (title and buttons) over a dimmed field
  engine::Text* countIn = nullptr;    // "3", "2", "1" while counting in
  std::array<engine::Button*, 3> buttons{};  // Resume, Retry, Home
  std::array<engine::Image*, 3> focusMarks{};

  // Holds play and shows the menu (nothing when play is not under way).
  void Pause();
  void Choose(Choice c);
  bool Paused() const { return paused_; }
  bool CountingIn() const { return countLeft_sec_ > 0.0f; }
  Choice Focus() const { return focus_; }

  // The key and app handlers (the input listeners call them; tests may too).
  void OnKey(const engine::KeyEvent& e);
  void OnApp(engine::InputEvent::AppState state);

 protected:
  void start() override;
  void update(float delta_sec) override;
  void on_destroy() override;

 private:
  void Show(bool on);
  void SetFocus(Choice c);
  void Resume();
  void Retry();
  bool paused_ = false;
  float countLeft_sec_ = 0.0f;
  Choice focus_ = Choice::Resume;
  engine::UiInput* input_ = nullptr;
  engine::UiInput::ListenerId keyListener_{};
  engine::Listeners<engine::InputEvent::AppState>::Id appListener_{};
};

// The menu over `canvas` (inactive until a pause), wired to `sliders`.
PauseMenu& BuildPauseMenu(engine::Node& canvas, Sliders& sliders);

}  // namespace cadenza
