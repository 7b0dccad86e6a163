/*
 * Runs the settings panel. `awake` parks the rows beyond the right edge, draws the switches from
 * the stored state and wires the buttons; MoveSetting and MoveBack then share Slide to bring the
 * rows in and out. A switch press stores the new state, redraws the switch and reports the change.
 * Where a hook is set it replaces the built-in service.
 */
#include "src/hall/setting.hpp"

#include "engine/device/device.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/player/player_center.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

void Setting::awake() {
  Instance = this;
  if (version) version->text = engine::Device::get().app_version();
  // The rows wait beyond the right edge until the tab is chosen.
  settingItems.clear();
  // The rows are the children of the page's second child. BuildSettingPanel places the title first
  // and "Items" next, so that order of creation matters here.
  if (settinglist && settinglist->child_count() > 1) {
    engine::Node& rows = *settinglist->child(1);
    for (std::size_t i = 0; i < rows.child_count(); ++i) {
      auto& rt = engine::rect_transform_of(*rows.child(i));
      rt.set_anchored_position_x(ScreenWidth());
      settingItems.push_back(&rt);
    }
  }
  // A button that is unset, or a node without a Button component, is skipped.
  auto bind = [](const engine::NodeRef& button, std::function<void()> action) {
    if (auto* b = button ? button->get_component<engine::Button>() : nullptr) b->on_click.add(std::move(action));
  };
  if (vibBtn) DrawSwitch(*vibBtn.get(), Config().IsVibration());
  if (seBtn) DrawSwitch(*seBtn.get(), Config().IsEffect());
  bind(vibBtn, [this] { ClickVibrate(*vibBtn.get()); });
  bind(seBtn, [this] { ClickSE(*seBtn.get()); });
  bind(RatingUs, [this] {
    if (PlayerCenter::Instance) node().start_routine(PlayerCenter::Instance->JumpToRate());
  });
}

void Setting::on_destroy() {
  // Cleared only if it still points here, so destroying an older panel does not unset a newer one.
  if (Instance == this) Instance = nullptr;
}

float Setting::ScreenWidth() {
  auto* gm = GameManager::Instance();
  return gm ? gm->screenwidth : 1080.0f;
}

// Resolved on each call, so a `config` assigned after awake counts from the next use.
ConfigCenter& Setting::Config() {
  if (config) return *config;
  if (auto* gm = GameManager::Instance(); gm && gm->configCenter) return *gm->configCenter;
  return own_;
}

void Setting::Slide(float x, int firstDelay) {
  auto* tm = engine::TweenManager::current();
  for (std::size_t i = 0; i < settingItems.size(); ++i) {
    engine::RectTransform& rt = *settingItems[i];
    if (!tm) {
      rt.set_anchored_position_x(x);
      continue;
    }
    // Stops a slide still under way, so leaving the tab early does not leave two tweens on one
    // row.
    tm->kill_bound_to(rt.node());
    // With delayTime 0.03, row 0 enters after 0.03 s and row 4 after 0.15 s; on the way out they
    // start at 0 and 0.12 s. Each slide lasts 0.25 s at the default animTime.
    const float delay = delayTime * static_cast<float>(static_cast<int>(i) + firstDelay);
    engine::tween_anchored_position_x(rt, x, animTime * 0.5f).set_delay(delay);
  }
}

// Row i counts from 1 on the way in and from 0 on the way out.
void Setting::MoveSetting() { Slide(0.0f, 1); }
void Setting::MoveBack() { Slide(ScreenWidth(), 0); }

void Setting::ClickLanguage() {
  if (hooks.OpenLanguage) hooks.OpenLanguage();
}

void Setting::ClickAbout() {
  if (about) about->set_active(true);
  if (settinglist) settinglist->set_active(false);
  Report("about_us_action", "view_show");
}

void Setting::ClickReturn() {
  if (settinglist) settinglist->set_active(true);
  if (about) about->set_active(false);
}

void Setting::ClickVibrate(engine::Node& obj) {
  // The new state is the reverse of the stored one, not of what the switch shows.
  const bool on = !Config().IsVibration();
  Config().SetIsVibration(on);
  DrawSwitch(obj, on);
  Report("vibrate_switch", on ? "on" : "off");
}

void Setting::ClickSE(engine::Node& obj) {
  const bool on = !Config().IsEffect();
  Config().SetIsEffect(on);
  const float volume = on ? 1.0f : 0.0f;
  // The hook, when set, takes the volume instead of the audio source, never in addition to it.
  if (hooks.SetMusicVolume) {
    hooks.SetMusicVolume(volume);
  } else if (auto* sm = SoundManager::Instance(); sm && sm->audioSource) {
    sm->audioSource->set_volume(volume);
  }
  DrawSwitch(obj, on);
  Report("sound_switch", on ? "on" : "off");
}

// Relies on child 0 being the fill and child 1 the knob; a node with fewer children is left as it
// is. The knob's travel of 55 is the fill's 139 less the 84 wide knob that the panel builds.
void Setting::DrawSwitch(engine::Node& obj, bool on) {
  if (obj.child_count() < 2) return;
  auto& fill = engine::rect_transform_of(*obj.child(0));
  fill.set_size_delta({on ? kSwitchFill : 0.0f, fill.size_delta().y});
  engine::rect_transform_of(*obj.child(1)).set_anchored_position_x(on ? kSwitchKnobOn : 0.0f);
}

void Setting::Report(const std::string& key, const std::string& value) {
  if (hooks.DotEvent)
    hooks.DotEvent("install", key, value);
  else
    PlayServices::DotEvent("install", key, value);
}

}  // namespace cadenza
