#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/sdl/sdl_window_backend.hpp"
#include "engine/ui/input_events.hpp"

namespace {

// The window back end on SDL's dummy video driver: real SDL events in, input events out.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    window = std::make_unique<engine::SdlWindowBackend>("test", 300, 600);
    ASSERT_TRUE(window->ok());
    engine::Device::get().set_screen_size(300, 600);
  }
  void TearDown() override { window.reset(); }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  engine::ManualClock clock;
  engine::Engine eng{clock};
  std::unique_ptr<engine::SdlWindowBackend> window;
  engine::InputEvents input;
};

TEST_F(WindowBackendTest, MouseIsPointerZeroAndFingersArePointersFromOne) {
  SDL_PumpEvents();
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
  EXPECT_EQ(got, (std::vector<std::string>{"down D", "up D", "text é"}));
  EXPECT_TRUE(eng.quit_requested());
}

}  // namespace
