/*
 * Assembles a whole game without a window and drives it frame by frame for tests. The constructor
 * opens the stores and sets the device before it builds the workers, scenes and, last, the runner.
 * Step advances the engine and then the runner, and Until repeats it up to a frame limit.
 * Listeners note scene loads and results along the way, and the destructor drains web requests
 * before it takes the pieces apart.
 */
#include "tests/src/journey/headless_game.hpp"

#include <stdexcept>
#include <thread>

#include "engine/assets/content_pack.hpp"
#include "engine/core/scene.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/screens/game_root_scene.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza::test {

HeadlessGame::HeadlessGame(const std::filesystem::path& data, HeadlessGameOptions options)
    : webAnswersAtOnce_(options.webAnswersAtOnce) {
  ResetGameServices();
  engine::DataDir::set_current(data);
  engine::Storage::open(data);
  engine::Settings settings;
  for (auto& [k, v] : options.settings) settings.set(k, v);
  engine::Settings::set_current(std::move(settings));
  auto& device = engine::Device::get();
  device.set_data_dir(data);
  device.set_app_version(CADENZA_VERSION);
  device.set_screen_size(540, 1170);
  engine::RectTransform::invalidate_all();

  eng.add_system(engine::Phase::Input, input);
  eng.add_system(engine::Phase::Animate, tweens);
  web = std::make_unique<engine::WebClient>(eng.queue());
  audio = std::make_unique<engine::AudioEngine>(eng, engine::AudioEngine::Options{});
  render.attach(eng);
  auto pack = engine::locate_content_pack();
  if (!pack) throw std::runtime_error(engine::content_pack_not_found_message());
  assets = std::make_unique<engine::Assets>(*pack);
  render.fonts().load_font_list(*pack / "resources/Font/fonts.json");
  RegisterGameScenes(eng);
  eng.scene_loaded.push_back([this](engine::Scene& s) {
    scenes.push_back(s.name());
    sceneFrames.emplace_back(s.name(), eng.time().frame);
  });
  runner = std::make_unique<JourneyRunner>(eng, options.songs, true);
  // A caller that assigns its own onResults replaces this one, and results then stays empty.
  runner->onResults = [this](const SettlementOutcome& o) { results.push_back(o); };
}

HeadlessGame::~HeadlessGame() {
  runner.reset();
  // Loads still on their way (the next song's prefetch, say) finish first: a load the engine
  // never hands back would leave its waiting continuations behind.
  int quiet = 0;
  // Three idle frames in a row end the drain, and a new request restarts the count: in-flight 1,
  // 0, 0, 1, 0, 0, 0 stops after the seventh frame. The cap is 600 frames.
  for (int i = 0; i < 600 && quiet < 3; ++i) {
    eng.step();
    quiet = web->in_flight() == 0 ? quiet + 1 : 0;
    std::this_thread::yield();
  }
  // Both systems are declared after eng and so are destroyed before it; they have to be
  // unregistered while they still exist.
  eng.remove_system(input);
  eng.remove_system(tweens);
  // Scenes go with the engine; the audio and web workers stop before it.
  audio.reset();
  web.reset();
  StartupServices::Reset();
  PlayServices::ResetDefaults();
  engine::Settings::set_current({});
}

void HeadlessGame::Start() { eng.load_scene_now(GameRootScene::sceneName); }

void HeadlessGame::Step() {
  // Until's limit counts steps, so it cannot end this wait.
  if (webAnswersAtOnce_)
    while (web->in_flight() > 0) std::this_thread::yield();
  eng.step();
  runner->AfterFrame();
  // On a folder that already holds the list, this is the frame of the first step.
  if (musicListFrame < 0 && engine::Storage::prefs().has_key("music_list"))
    musicListFrame = static_cast<long long>(eng.time().frame);
}

bool HeadlessGame::Until(const std::function<bool()>& done, std::uint64_t limit) {
  for (std::uint64_t i = 0; i < limit && !eng.quit_requested(); ++i) {
    if (done()) return true;
    Step();
    std::this_thread::yield();
  }
  // Asked once more because the last step may have met the condition.
  return done();
}

long long HeadlessGame::FrameOf(const std::string& scene) const {
  for (const auto& [n, f] : sceneFrames)
    if (n == scene) return static_cast<long long>(f);
  return -1;
}

StoredTotals ReadTotals(const std::vector<std::string>& songs) {
  auto& secure = engine::Storage::secure();
  StoredTotals t;
  t.totalPoint = secure.get_int("totalPoint", 0);
  t.starNum = secure.get_int("starNum", 0);
  for (const auto& id : songs) {
    // The bare id is the key of the best and id + "starNum" that of the stars, as in "EN108" and
    // "EN108starNum"; an unplayed song adds 0.
    t.sumOfBests += secure.get_int(id, 0);
    t.sumOfStars += secure.get_int(id + "starNum", 0);
  }
  return t;
}

}  // namespace cadenza::test
