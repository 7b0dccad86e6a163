/*
 * Switches between the hall's tabs and turns the tab icons. SwitchPanel first lets the music list
 * and the skin carousel prepare, then records the new tab, cross-fades the panels, moves the
 * settings rows and recolours the tabs. The order matters: Highlight reads the recorded tab, and
 * the settings rows need their panel active.
 */
#include "src/hall/tab_panel.hpp"

#include <cmath>

#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/setting.hpp"
#include "src/hall/skin.hpp"

namespace cadenza {

namespace {

// Input is switched at once, so a panel on its way out takes no more taps. Without a tween manager
// the end state is set directly.
void fade(engine::Node& panel, bool in, float duration) {
  auto* group = panel.get_component<engine::CanvasGroup>();
  if (!group) group = &panel.add_component<engine::CanvasGroup>();
  group->interactable = in;
  group->blocks_raycasts = in;
  auto* tm = engine::TweenManager::current();
  if (in) panel.set_active(true);
  if (!tm) {
    group->alpha = in ? 1.0f : 0.0f;
    panel.set_active(in);
    return;
  }
  // Ends a fade still running on this panel, so that two tweens do not fight over its alpha when
  // tabs are changed quickly.
  tm->kill_bound_to(panel);
  // The completion callback may run after the panel is gone, so it holds a checked reference
  // instead of the node itself.
  const engine::NodeRef ref = panel.ref();
  engine::tween_alpha(*group, in ? 1.0f : 0.0f, duration).on_complete([ref, in] {
    if (ref && !in) ref->set_active(false);
  });
}

}  // namespace

void TabPanel::SwitchPanel(const std::string& name) {
  // Unknown names stop here, which also keeps tabs[name] below from inserting an empty entry.
  if (!tabs.count(name)) return;
  const std::string left = current;
  MusicList* list = MusicList::musicList;
  if (name == "music" && list) {
    list->ClickMusicList(toppanel, searchInputfield);
    list->CreateItem("");
    list->anim_count = 0;
    PlayServices::DotEvent("UE", "view_show", "首页");
  } else if (left == "music" && name != "music" && list) {
    list->PlayaniBack();
    list->LeaveMusicList(toppanel, searchInputfield);
    list->anim_count = 1;
  }
  if (name == "skin")
    if (Skin::Instance) Skin::Instance->SetContent(0);
  current = name;
  for (auto& [tab, t] : tabs)
    if (t.panel && tab != name && t.panel->active_self()) fade(*t.panel.get(), false, 2 * animTime);
  if (auto& t = tabs[name]; t.panel) fade(*t.panel.get(), true, 2 * animTime);
  // The settings rows slide once the panel is awake (it wakes on its first showing).
  if (Setting::Instance) {
    if (name == "setting")
      Setting::Instance->MoveSetting();
    else if (left == "setting")
      Setting::Instance->MoveBack();
  }
  Highlight();
}

void TabPanel::Highlight() {
  for (auto& [tab, t] : tabs) {
    const bool on = tab == current;
    if (t.image) t.image->color = {1, 1, 1, on ? 1.0f : 0.0f};
    if (t.label) t.label->set_alpha(on ? 1.0f : 0.5f);
    if (t.icon) t.icon->set_alpha(on ? 1.0f : 0.5f);
  }
}

void TabButton::update(float delta_sec) {
  // Wrapping at 3 s keeps the float small and precise however long the tab is shown. At 0.75 s the
  // angle is -90 degrees.
  elapsed_sec_ = std::fmod(elapsed_sec_ + delta_sec, kTurn_sec);
  engine::rect_transform_of(node()).set_rotation_deg(-360.0f * elapsed_sec_ / kTurn_sec);
}

}  // namespace cadenza
