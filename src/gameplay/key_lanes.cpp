/*
 * Turns key events into pointer presses and releases on the field's tiles. Starting loads the lane
 * keys and registers a listener; a key press then finds its lane, picks a tile and queues a
 * pointer_down at that tile's window position. The down flags let a release through only after a
 * press that was sent.
 */
#include "src/gameplay/key_lanes.hpp"

#include <vector>

#include "engine/storage/storage.hpp"
#include "src/core/player_settings.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/tile_touch.hpp"

namespace cadenza {

void KeyLanes::start() {
  keys = PlayerSettings(engine::Storage::prefs()).lane_keys();
  input_ = engine::UiInput::current();
  if (input_) listener_ = input_->add_key_listener([this](const engine::KeyEvent& e) { OnKey(e); });
}

void KeyLanes::on_destroy() {
  // The stored input is used only while it is still the current one; a replaced one is left alone.
  if (input_ && engine::UiInput::current() == input_) input_->remove_key_listener(listener_);
  input_ = nullptr;
}

void KeyLanes::OnKey(const engine::KeyEvent& e) {
  if (e.repeat || !input_) return;
  int lane = -1;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == e.key) lane = static_cast<int>(i);
  if (lane < 0) return;
  const auto l = static_cast<std::size_t>(lane);
  const int id = kFirstPointerId + lane;
  if (!e.down) {
    if (down[l]) input_->events().pointer_up(id, 0, 0, e.time_sec);
    down[l] = false;
    return;
  }
  const Sliders* s = Sliders::sliders;
  if (!s || down[l]) return;
  static thread_local std::vector<FieldTile> tiles;
  UntappedTiles(*s, tiles);
  const FieldTile* lowest = nullptr;
  // With a rectHeight of 400, a tile at -399 still counts and one at -400 does not.
  for (const FieldTile& t : tiles)
    if (t.lane == lane && t.judgement > -t.click->rectHeight && (!lowest || t.judgement < lowest->judgement))
      lowest = &t;
  // The down flag stays false here, so the key's release sends nothing.
  if (!lowest) return;
  // Pressed where the tile was when the key went down, which may be a frame before or after the
  // field's drawn moment.
  engine::Vec2 at = PressPoint(*lowest->node, lowest->isLong);
  at.y -= s->fieldSpeed * static_cast<float>(s->FieldLag(e.time_sec));
  const engine::Vec2 px = ToWindowPx(at);
  input_->events().pointer_down(id, px.x, px.y, e.time_sec);
  down[l] = true;
}

}  // namespace cadenza
