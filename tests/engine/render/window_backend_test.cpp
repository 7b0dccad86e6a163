/*
 * Feeds SDL events through a window back end on the dummy video driver and checks what comes out
 * as input events, app states and button clicks. Tests empty SDL's queue, push their own events
 * and call pump, which turns them into entries of an input event list or into changes on the
 * engine and window. The letterbox tests check the centred viewport by itself and then end to end,
 * from a window point through the UI input to a button's click handler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/sdl/sdl_window_backend.hpp"
#include "engine/render/letterbox.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_events.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"

namespace {

// The window back end on SDL's dummy video driver: real SDL events in, input events out. The
// window's shape is the canvas's (1 : 2), so the letterbox leaves no bars.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when video starts, so the hint has to be set before the window is
    // created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    engine::WindowOptions o;
    o.size_px = {300, 600};
    o.aspect = 0.5f;
    window = std::make_unique<engine::SdlWindowBackend>(o);
    ASSERT_TRUE(window->ok());
  }
  void TearDown() override { window.reset(); }
  // SDL copies the event, so callers can change the same struct and push it again. A failed
  // assertion leaves only this helper, not the calling test.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  engine::ManualClock clock;
  engine::Engine eng{clock};
  std::unique_ptr<engine::SdlWindowBackend> window;
  engine::InputEvents input;
};

TEST_F(WindowBackendTest, MouseIsPointerZeroAndFingersArePointersFromOne) {
  SDL_PumpEvents();
  // Creating a window can queue events of its own; they are pumped in and thrown away so that only
  // the pushed ones are seen.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  push(f);
  // Goes down while the first finger is still held, so it needs a pointer number of its own.
  // Lifting finger 77 must then release pointer 1, not 2.
  f.tfinger.fingerId = 78;
  push(f);
  f.type = SDL_FINGERUP;
  f.tfinger.fingerId = 77;
  push(f);
  window->pump(eng, &input);

  using T = engine::InputEvent::Type;
  std::vector<std::pair<T, int>> got;
  for (const auto& ev : input.events())
    if (ev.type != T::PointerMove) got.emplace_back(ev.type, ev.pointer_id);
  const std::vector<std::pair<T, int>> want = {
      {T::PointerDown, 0}, {T::PointerUp, 0}, {T::PointerDown, 1}, {T::PointerDown, 2}, {T::PointerUp, 1}};
  EXPECT_EQ(got, want);
  // Finger positions are fractions of the window, turned into pixels.
  for (const auto& ev : input.events()) {
    if (ev.pointer_id == 1 && ev.type == T::PointerDown) {
      // In the 300 x 600 window, 0.5 * 300 and 0.25 * 600 both give 150, with y counted from the
      // top.
      EXPECT_EQ(ev.position_px, (engine::Vec2{150, 150}));
    }
  }
  EXPECT_FALSE(eng.quit_requested());
}

TEST_F(WindowBackendTest, KeysTextAndQuitArrive) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_d;
  push(k);
  k.type = SDL_KEYUP;
  push(k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The text field is a fixed array inside the event; the copy is bounded by its size and ends
  // with a zero byte.
  SDL_strlcpy(t.text.text, "é", sizeof(t.text.text));
  push(t);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  window->pump(eng, &input);
  using T = engine::InputEvent::Type;
  std::vector<std::string> got;
  for (const auto& ev : input.events()) {
    if (ev.type == T::KeyDown) got.push_back("down " + ev.key);
    if (ev.type == T::KeyUp) got.push_back("up " + ev.key);
    if (ev.type == T::TextInput) got.push_back("text " + ev.text);
  }
  // The key arrives by its name, a capital "D", whereas typed text arrives separately as UTF-8.
  EXPECT_EQ(got, (std::vector<std::string>{"down D", "up D", "text é"}));
  EXPECT_TRUE(eng.quit_requested());
}

TEST_F(WindowBackendTest, F11AndAltEnterToggleFullscreenAndAreNotPassedOn) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<bool> changes;
  window->on_fullscreen_changed = [&](bool on) { changes.push_back(on); };
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_F11;
  push(k);
  k.key.keysym.sym = SDLK_RETURN;
  k.key.keysym.mod = KMOD_LALT;
  push(k);
  k.key.keysym.mod = KMOD_NONE;  // a plain Enter is the game's
  push(k);
  window->pump(eng, &input);
  // F11 switches fullscreen on and Alt+Enter switches it off again, so both shortcuts act on the
  // same state.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // Three keys went in and one came out, so the shortcuts were used up by the window.
  ASSERT_EQ(input.events().size(), 1u);
  EXPECT_EQ(input.events()[0].key, "Return");
}

TEST_F(WindowBackendTest, FocusAndMinimiseArriveAsAppEvents) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  using S = engine::InputEvent::AppState;
  // The order is that of a window being left and returned to; each SDL event must give one app
  // state, in the same order.
  for (auto ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                  SDL_WINDOWEVENT_FOCUS_GAINED}) {
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = static_cast<Uint8>(ev);
    push(w);
  }
  window->pump(eng, &input);
  std::vector<S> got;
  for (const auto& ev : input.events())
    if (ev.type == engine::InputEvent::Type::App) got.push_back(ev.app);
  EXPECT_EQ(got, (std::vector<S>{S::FocusLost, S::Background, S::Foreground, S::FocusGained}));
}

// Expected values are x, y, width and height. At 900 x 600 the height is the limit: 600 * 1080 /
// 2340 rounds to 277, and half of the remaining 623 is cut to 311. At 540 x 2000 the width is the
// limit, which leaves (2000 - 1170) / 2 = 415 above and below.
TEST(Letterbox, TheCanvasShapeFitsCentredWithBarsOnTheOtherSides) {
  const float portrait = 1080.0f / 2340.0f;
  struct Case {
    int w, h;
    engine::Viewport v;
  } cases[] = {{900, 600, {311, 0, 277, 600}},
               {540, 1170, {0, 0, 540, 1170}},
               {1600, 1000, {569, 0, 462, 1000}},
               {540, 2000, {0, 415, 540, 1170}}};
  for (const Case& c : cases) EXPECT_EQ(engine::letterbox(c.w, c.h, portrait), c.v) << c.w << " x " << c.h;
}

// The game's canvas in a letterboxed window: a click at the window point where a button is drawn
// reaches that button, whatever the window's size.
class LetterboxedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    engine::WindowOptions o;
    o.size_px = {900, 600};
    window = std::make_unique<engine::SdlWindowBackend>(o);
    ASSERT_TRUE(window->ok());
    // The scene is built when it is loaded, and its buttons add to the fixture's counters.
    eng.register_scene("s", [this](engine::Scene& scene) {
      engine::Node& canvas = scene.create("Canvas");
      canvas.add_component<engine::Canvas>();
      button(canvas, "Top", kTop, topClicks);
      button(canvas, "Bottom", kBottom, bottomClicks);
    });
    eng.load_scene_now("s");
  }
  void TearDown() override { window.reset(); }

  static constexpr engine::Rect kTop{100, 2000, 300, 200};  // canvas units, y up
  static constexpr engine::Rect kBottom{680, 200, 300, 200};

  // The handler keeps a reference to the counter, so the counter must exist for as long as the
  // button can be clicked.
  void button(engine::Node& parent, const char* name, engine::Rect r, int& clicks) {
    engine::Node& n = engine::add_child_in_rect(parent, name, r);
    n.add_component<engine::Image>();
    n.add_component<engine::Button>().on_click.add([&clicks] { ++clicks; });
  }
  // Where the centre of `r` is drawn in a w × h window: the canvas scaled to fit, centred.
  static engine::Vec2 drawn_at(engine::Rect r, int w, int h) {
    // Worked out here rather than taken from the back end, so an error there cannot cancel itself
    // out. For the top button at 900 x 600, s is about 0.2564 and x0 about 311.5; its centre (250,
    // 2100) lands near (375.6, 61.5).
    const float s = std::min(w / 1080.0f, h / 2340.0f);
    const float x0 = (w - 1080.0f * s) / 2, y0 = (h - 2340.0f * s) / 2;
    return {x0 + (r.x + r.width / 2) * s, y0 + (2340.0f - (r.y + r.height / 2)) * s};
  }
  // A click needs both the press and the release. They are pumped into the UI's own event list,
  // stale layout is dropped because the window may have changed size, and only then does process()
  // deliver them to the button.
  void click(engine::Vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(at.x));
    e.button.y = static_cast<int>(std::lround(at.y));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    window->pump(eng, &ui.events());
    engine::RectTransform::invalidate_all();
    ui.process();
  }

  engine::ManualClock clock;
  engine::Engine eng{clock};
  engine::UiInput ui;
  std::unique_ptr<engine::SdlWindowBackend> window;
  int topClicks = 0, bottomClicks = 0;
};

TEST_F(LetterboxedInput, AClickWhereAButtonIsDrawnHitsItAtThreeWindowSizes) {
  for (auto [w, h] : {std::pair{900, 600}, std::pair{540, 1170}, std::pair{1600, 1000}}) {
    window->set_size(w, h);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_EQ(window->viewport(), engine::letterbox(w, h, 1080.0f / 2340.0f)) << w << " x " << h;
    // The device reports the canvas area rather than the window: 277 wide in a 900 x 600 window.
    EXPECT_EQ(engine::Device::get().screen_width(), window->viewport().width);
    topClicks = bottomClicks = 0;
    click(drawn_at(kTop, w, h));
    EXPECT_EQ(topClicks, 1) << w << " x " << h;
    EXPECT_EQ(bottomClicks, 0) << w << " x " << h;
    click(drawn_at(kBottom, w, h));
    EXPECT_EQ(bottomClicks, 1) << w << " x " << h;
    // The bar beside the canvas (where there is one) holds nothing to press.
    if (window->viewport().x > 4) click({2, h / 2.0f});
    // Still one click on each button, so the press in the bar reached neither. At 540 x 1170 there
    // is no bar and that press is skipped.
    EXPECT_EQ(topClicks + bottomClicks, 2) << w << " x " << h;
  }
}

}  // namespace
