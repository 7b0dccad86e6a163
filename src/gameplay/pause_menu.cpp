/*
 * Pauses play, offers resume, retry and home, and counts in before play continues. Key presses,
 * app state changes and button clicks all end up in Pause or Choose. The menu moves from unpaused
 * to panel shown to counting in, and paused_ stays true through the last two, so play remains held
 * until update finishes the count. BuildPauseMenu creates the nodes and connects them to the
 * component.
 */
#include "src/gameplay/pause_menu.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/localisation/set_text_str.hpp"

namespace cadenza {

namespace {
// The scene that plays a song again: the song loading screen where there is one.
constexpr const char* kLoadingScene = "LoadingGame";
}  // namespace

// Without a current UiInput nothing is registered, and on_destroy then has nothing to remove.
void PauseMenu::start() {
  input_ = engine::UiInput::current();
  if (!input_) return;
  keyListener_ = input_->add_key_listener([this](const engine::KeyEvent& e) { OnKey(e); });
  appListener_ = input_->app_listeners.add([this](engine::InputEvent::AppState s) { OnApp(s); });
}

void PauseMenu::on_destroy() {
  // The stored pointer is only compared first: if another input has become current, the old one is
  // not touched.
  if (input_ && engine::UiInput::current() == input_) {
    input_->remove_key_listener(keyListener_);
    input_->app_listeners.remove(appListener_);
  }
  input_ = nullptr;
}

void PauseMenu::OnApp(engine::InputEvent::AppState state) {
  using S = engine::InputEvent::AppState;
  if (state == S::FocusLost || state == S::Background) Pause();
}

void PauseMenu::OnKey(const engine::KeyEvent& e) {
  // Ignoring repeats keeps a held Escape from pausing and then at once choosing Resume.
  if (!e.down || e.repeat || e.handled) return;
  if (!paused_) {
    if (e.key != "Escape" || !sliders) return;
    // While unpaused only Escape is consumed; other keys pass on untouched.
    e.handled = true;
    if (sliders->CanHoldPlay())
      Pause();
    else if (!sliders->StartPlay && sliders->returnBtn && sliders->returnBtn->active_in_hierarchy())
      sliders->ReturnToHall();  // the ready card: Esc is the way back
    return;
  }
  // During the count-in keys do nothing here and are left unhandled for other listeners.
  if (CountingIn()) return;
  e.handled = true;
  const int f = static_cast<int>(focus_);
  if (e.key == "Escape") {
    Choose(Choice::Resume);
  } else if (e.key == "Up") {
    // Adding 2 modulo 3 steps back one without going negative: from 0 it gives 2, so the focus
    // wraps to the last button.
    SetFocus(static_cast<Choice>((f + 2) % 3));
  } else if (e.key == "Down" || e.key == "Tab") {
    SetFocus(static_cast<Choice>((f + 1) % 3));
  } else if (e.key == "Return" || e.key == "Keypad Enter" || e.key == "Space") {
    // Going through the button runs the same on_click path as a tap; Choose is called directly
    // only when no button is set.
    if (engine::Button* b = buttons[static_cast<std::size_t>(f)])
      b->click();
    else
      Choose(focus_);
  }
}

// Works from two states: during a count-in it returns to the menu without a second HoldPlay,
// otherwise it holds play, provided the game is not already paused and Sliders allows it.
void PauseMenu::Pause() {
  if (!sliders) return;
  if (CountingIn()) {
    countLeft_sec_ = 0.0f;  // back to the menu; play is still held
  } else {
    if (paused_ || !sliders->CanHoldPlay()) return;
    sliders->HoldPlay();
    paused_ = true;
  }
  if (countIn) countIn->node().set_active(false);
  SetFocus(Choice::Resume);
  Show(true);
}

void PauseMenu::Choose(Choice c) {
  // Drops choices that arrive when the menu is not open, such as a second click after Resume has
  // started the count.
  if (!paused_ || CountingIn()) return;
  switch (c) {
    case Choice::Resume:
      Resume();
      break;
    case Choice::Retry:
      Retry();
      break;
    case Choice::Home:
      if (sliders) sliders->ReturnToHall();
      break;
  }
}

// Only starts the count. paused_ is left set and play stays held until update reaches zero.
void PauseMenu::Resume() {
  Show(false);
  countLeft_sec_ = static_cast<float>(kCountIn);
  if (countIn) {
    countIn->node().set_active(true);
    countIn->text = std::to_string(kCountIn);
  }
}

void PauseMenu::Retry() {
  auto& eng = engine::Engine::get();
  eng.load_scene(eng.has_scene(kLoadingScene) ? kLoadingScene : Sliders::kScene);
}

void PauseMenu::update(float dt) {
  if (!CountingIn()) return;
  countLeft_sec_ -= dt;
  if (countLeft_sec_ > 0.0f) {
    // Rounding up shows 3 while 2.4 seconds remain, and keeps 1 on screen until the count ends.
    if (countIn) countIn->text = std::to_string(static_cast<int>(std::ceil(countLeft_sec_)));
    return;
  }
  countLeft_sec_ = 0.0f;
  if (countIn) countIn->node().set_active(false);
  paused_ = false;
  if (sliders) sliders->ReleasePlay();
}

void PauseMenu::Show(bool on) {
  if (panel) panel->set_active(on);
}

void PauseMenu::SetFocus(Choice c) {
  focus_ = c;
  for (std::size_t i = 0; i < focusMarks.size(); ++i)
    if (focusMarks[i]) focusMarks[i]->set_enabled(i == static_cast<std::size_t>(c));
}

namespace {

// Layout of the menu (canvas units, y up; the panel is centred on the play area).
constexpr engine::Color kDim{0.02f, 0.02f, 0.06f, 0.72f};
constexpr engine::Color kPanel{0.16f, 0.13f, 0.32f, 0.96f};
constexpr engine::Color kButton{0.3f, 0.26f, 0.55f, 1};
constexpr engine::Color kFocus{0.5f, 1, 0.8f, 1};
constexpr engine::Vec2 kPanelSize{760, 900};
constexpr engine::Rect kTitle{0, 720, 760, 140};
constexpr float kButtonY[] = {500, 320, 140};
constexpr engine::Vec2 kButtonSize{560, 140};
// Being negative, it moves the corner out by 10 and adds 20 to each side, so a 560 × 140 button
// gets a 580 × 160 frame.
constexpr float kFocusInset = -10;  // the focus frame stands out this far around its button
constexpr int kCountInSize = 360;

engine::Node& centred(engine::Node& parent, const char* name, engine::Vec2 size) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.set_size_delta(size);
  return n;
}

// The text comes from binding a localisation key, so key is not the literal wording.
engine::Text& label(engine::Node& parent, const char* name, engine::Rect r, const char* key, int size) {
  auto& t = engine::add_child_in_rect(parent, name, r).add_component<engine::Text>();
  t.font_size = size;
  t.alignment = engine::TextAnchor::MiddleCenter;
  SetTextStr::Bind(t, key);
  return t;
}

}  // namespace

// The component sits on the root, which stays active while the panel is hidden, so update can
// still run the count-in.
PauseMenu& BuildPauseMenu(engine::Node& canvas, Sliders& sliders) {
  engine::Node& root = canvas.add_child("PauseMenu");
  auto& rrt = engine::rect_transform_of(root);
  rrt.set_anchors({0, 0}, {1, 1});
  rrt.set_size_delta({0, 0});
  PauseMenu& menu = root.add_component<PauseMenu>();
  menu.sliders = &sliders;

  engine::Node& panel = root.add_child("Panel");
  auto& prt = engine::rect_transform_of(panel);
  prt.set_anchors({0, 0}, {1, 1});
  prt.set_size_delta({0, 0});
  panel.add_component<engine::Image>().color = kDim;  // takes the taps meant for the field
  engine::Node& box = centred(panel, "Box", kPanelSize);
  box.add_component<engine::Image>().color = kPanel;
  label(box, "Title", kTitle, "Paused", 72);
  const char* names[] = {"Resume", "Retry", "Home"};
  const char* keys[] = {"Resume", "Retry", "Home"};
  for (std::size_t i = 0; i < 3; ++i) {
    const engine::Rect r{(kPanelSize.x - kButtonSize.x) / 2, kButtonY[i], kButtonSize.x, kButtonSize.y};
    // Added before its button, as an earlier sibling, so that the button covers the middle and
    // only the rim shows.
    auto& mark = engine::add_child_in_rect(box, "Focus", {r.x + kFocusInset, r.y + kFocusInset,
                                                          r.width - 2 * kFocusInset, r.height - 2 * kFocusInset})
                     .add_component<engine::Image>();
    mark.color = kFocus;
    mark.raycast_target = false;
    menu.focusMarks[i] = &mark;
    engine::Node& b = engine::add_child_in_rect(box, names[i], r);
    b.add_component<engine::Image>().color = kButton;
    label(b, "Label", {0, 0, r.width, r.height}, keys[i], 56);
    auto& button = b.add_component<engine::Button>();
    // The loop index doubles as the Choice value, so names, kButtonY, focusMarks and buttons must
    // all keep the enum's order.
    const auto choice = static_cast<PauseMenu::Choice>(i);
    button.on_click.add([&menu, choice] { menu.Choose(choice); });
    menu.buttons[i] = &button;
  }
  panel.set_active(false);
  menu.panel = &panel;

  // A child of the root rather than the panel, since Resume hides the panel while the number is
  // showing.
  auto& count = centred(root, "CountIn", {600, 500}).add_component<engine::Text>();
  count.font_size = kCountInSize;
  count.alignment = engine::TextAnchor::MiddleCenter;
  count.node().set_active(false);
  menu.countIn = &count;
  return menu;
}

}  // namespace cadenza
