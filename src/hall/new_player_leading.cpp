/*
 * Wires the overlay's button to press and release handling and animates both. start attaches a
 * forwarder to the button, or reuses the one it has, and points it at this overlay; the dismissal
 * itself waits until the release tween has finished.
 */
#include "src/hall/new_player_leading.hpp"

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/audio/sound_manager.hpp"

namespace cadenza {

void NewPlayerLeading::start() {
  if (!btn) btn = node().find("btn");
  if (btn) {
    auto& fwd = btn->get_component<NewPlayerLeadingButton>() ? *btn->get_component<NewPlayerLeadingButton>()
                                                               : btn->add_component<NewPlayerLeadingButton>();
    fwd.owner = this;
  }
}

void NewPlayerLeading::GotItDown() {
  if (auto* sm = SoundManager::Instance()) sm->PlayOneShot(EnumSoundName::功能切换, 0.5f, 0.0f);
  if (btn)
    engine::tween_scale(engine::rect_transform_of(*btn), {0.8f, 0.8f}, 0.1f)
        .set_ease(engine::Ease::Linear)
        .set_bound(*btn);
}

void NewPlayerLeading::GotItUp() {
  if (!btn) return;
  // The callback runs about 0.1 s later, when either node may be gone, so it holds references and
  // checks them instead of using this.
  engine::NodeRef self = node().ref();
  engine::NodeRef tap = Tap ? Tap->ref() : engine::NodeRef{};
  engine::tween_scale(engine::rect_transform_of(*btn), {1, 1}, 0.1f)
      .set_ease(engine::Ease::Linear)
      .set_bound(*btn)
      .on_complete([self, tap] {
        engine::Node* overlay = self.get();
        if (!overlay) return;
        if (engine::Node* t = tap.get(); t && t->active_self())
          t->set_active(false);
        else
          overlay->set_active(false);
      });
}

}  // namespace cadenza
