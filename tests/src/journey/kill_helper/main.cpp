// journey_kill_helper DATA_DIR SCREEN MODE [ARG]
// Plays the headless journey (autoplay) on DATA_DIR and kills itself with SIGKILL on
// its SCREEN-th results screen (1-based): MODE "booking" inside the screen's booking
// transaction, MODE "frame" ARG frames after the screen was loaded. Prints one JSON line per
// results screen reported before that. Exits 3 when the kill point was never reached.
// MODE "fail-screenshot": the bot taps nothing, and once the SCREEN-th results screen has shown
// its figures a PNG of it is written to ARG (exit 0 when written). A new player's first song
// cannot be lost, so a failed screen is the second one of a fresh folder.
// MODE "advert-screenshot": the bot lets every 50th tile fall and takes the revive, and a
// second after the first house advert opens (within SCREEN songs) a PNG is written to ARG.
#include <spdlog/spdlog.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/device/device.hpp"
#include "src/gameplay/auto_play.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/results/settlement.hpp"
#include "src/sdk/house_ads.hpp"
#include "tests/src/journey/headless_game.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR SCREEN booking|frame [FRAME]\n", argv[0]);
    return 2;
  }
  const std::string data = argv[1];
  const int screen = std::atoi(argv[2]);
  const std::string mode = argv[3];
  const std::string arg = argc > 4 ? argv[4] : "";
  const long frame = std::atol(arg.c_str());
  // Quiet unless asked: CADENZA_HELPER_LOG=info shows the game's log.
  const char* level = std::getenv("CADENZA_HELPER_LOG");
  spdlog::set_level(level ? spdlog::level::from_str(level) : spdlog::level::warn);
  // Online (everything it loads is on the local disk): offline, a returning player's allowance
  // would stop the journey at the second song's loading screen.
  engine::Device::get().set_reachability_override(engine::NetworkReachability::ReachableViaLocalAreaNetwork);

  cadenza::test::HeadlessGame game(data, {.songs = screen + 1});
  game.runner->onResults = [](const cadenza::SettlementOutcome& o) {
    std::printf("%s\n", cadenza::OutcomeJson(o).c_str());
    std::fflush(stdout);
  };
  int screens = 0;
  long long loadedAt = -1;
  game.eng.scene_loaded.push_back([&](engine::Scene& s) {
    if (s.name() != cadenza::Settlement::kScene) return;
    ++screens;
    if (screens == screen) loadedAt = static_cast<long long>(game.eng.time().frame);
  });
  if (mode == "booking") {
    // The booking sends the song's "level" event with its play time from inside its transaction.
    auto inner = cadenza::PlayServices::hooks.dotEvent;
    cadenza::PlayServices::hooks.dotEvent = [inner, &screens, screen](const std::string& e, const std::vector<std::string>& kv) {
      if (e == "level" && screens == screen && cadenza::Settlement::Instance && kv.size() > 2 && kv[2] == "level_time")
        std::raise(SIGKILL);
      if (inner) inner(e, kv);
    };
  }
  if (mode == "fail-screenshot") {
    game.runner->configureBot = [](cadenza::AutoPlay& bot) {
      bot.missEvery = 1;
      bot.takeRevive = false;
    };
    bool shot = false;
    game.runner->onResults = [&](const cadenza::SettlementOutcome& o) {
      std::printf("%s\n", cadenza::OutcomeJson(o).c_str());
      if (game.runner->reported() < screen) return;
      game.render.request_screenshot(arg);
      game.render.draw_now();
      shot = game.render.last_screenshot_ok();
    };
    game.Start();
    game.Until([&] { return game.runner->reported() >= screen; });
    return shot ? 0 : 1;
  }
  if (mode == "advert-screenshot") {
    game.runner->configureBot = [](cadenza::AutoPlay& bot) {
      bot.missEvery = 50;
      bot.takeRevive = true;
    };
    long long openedAt = -1;
    bool shot = false;
    game.Start();
    game.Until([&] {
      const auto now = static_cast<long long>(game.eng.time().frame);
      if (openedAt < 0 && game.eng.find_component<cadenza::HouseAdOverlay>()) openedAt = now;
      if (openedAt >= 0 && now >= openedAt + 60) {
        game.render.request_screenshot(arg);
        game.render.draw_now();
        shot = game.render.last_screenshot_ok();
        return true;
      }
      return game.runner->done();
    });
    if (!shot) std::fprintf(stderr, "no house advert opened in %d songs\n", screen);
    return shot ? 0 : 1;
  }
  game.Start();
  game.Until([&] {
    if (mode == "frame" && loadedAt >= 0 && static_cast<long long>(game.eng.time().frame) >= loadedAt + frame)
      std::raise(SIGKILL);
    return game.runner->done();
  });
  std::fprintf(stderr, "kill point not reached (%d results screens, frame %llu, scene %s)\n", screens,
               static_cast<unsigned long long>(game.eng.time().frame), game.eng.scene().name().c_str());
  return 3;
}
