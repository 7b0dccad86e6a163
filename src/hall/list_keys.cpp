/*
 * Moves a focus over the song entries of a list by key and clicks the focused row's play control.
 * OnKey turns a key into a distance for Move or an end for SetFocus, and both settle on an entry
 * that holds a song. The focus is stored as an index together with its song, and Focus checks the
 * pair again on each use. late_update then paints the mark from that result every frame.
 */
#include "src/hall/list_keys.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/ui_list.hpp"

namespace cadenza {

// Listening from the moment the list shows: a page opened in this frame takes the next key.
void ListKeys::on_enable() {
  list_ = node().get_component<UIList>();
  input_ = engine::UiInput::current();
  if (input_) listener_ = input_->add_key_listener([this](const engine::KeyEvent& e) { OnKey(e); });
}

void ListKeys::on_disable() {
  // The listener is removed only from the input object it was added to; if another one is current
  // by now, the old pointer is not touched.
  if (input_ && engine::UiInput::current() == input_) input_->remove_key_listener(listener_);
  input_ = nullptr;
}

UIList* ListKeys::list() {
  if (!list_) list_ = node().get_component<UIList>();
  return list_;
}

std::int32_t ListKeys::Count() const { return list_ ? list_->ItemNum() + list_->addtionalNum : 0; }

bool ListKeys::IsSong(std::int32_t index) const {
  return index >= 0 && index < Count() && entry && entry(index) != nullptr;
}

std::int32_t ListKeys::Focus() const {
  if (focus_ < 0 || !focusSong_ || !IsSong(focus_)) return -1;
  // Both index and song must still match, so a rebind that puts another song at the index yields
  // -1.
  return entry(focus_) == focusSong_ ? focus_ : -1;
}

std::int32_t ListKeys::NextSong(std::int32_t from, int dir) const {
  for (std::int32_t i = from; i >= 0 && i < Count(); i += dir)
    if (IsSong(i)) return i;
  return -1;
}

std::int32_t ListKeys::FirstShownSong() {
  UIList* l = list();
  if (!l) return -1;
  // CurIndex does not count banner heights, so it can run ahead of the first row on screen.
  const std::int32_t n = Count();
  // Starts two lines early: with one row per line, CurIndex 7 starts at 5, and CurIndex 1 is held
  // at 0.
  const std::int32_t from = std::max(l->CurIndex() - 2 * std::max(l->ConstraintCount, 1), 0);
  for (std::int32_t i = from; i < n; ++i)
    if (IsSong(i) && l->FullyShown(i)) return i;
  return NextSong(from, +1);
}

std::int32_t ListKeys::RowsPerPage() {
  UIList* l = list();
  if (!l || !l->ViewPort) return 1;
  const bool vertical = l->StartAxis == 1;
  const float view = vertical ? l->ViewPort->size().y : l->ViewPort->size().x;
  const float step = vertical ? l->CellSize.y + l->Spacing.y : l->CellSize.x + l->Spacing.x;
  // A view of 1500 with a step of 200 gives 7 whole lines; with two entries per line that is 14
  // entries. The result is at least 1.
  const auto lines = step > 0 ? static_cast<std::int32_t>(std::floor(view / step)) : 1;
  return std::max(lines, 1) * std::max(l->ConstraintCount, 1);
}

bool ListKeys::SetFocus(std::int32_t index, bool scroll) {
  UIList* l = list();
  if (!l || !IsSong(index)) return false;
  focus_ = index;
  focusSong_ = entry(index);
  if (scroll) l->ScrollIntoView(index);
  return true;
}

void ListKeys::ClearFocus() {
  focus_ = -1;
  focusSong_.reset();
}

bool ListKeys::Move(int delta) {
  const std::int32_t n = Count();
  if (n == 0) return false;
  const std::int32_t from = Focus();
  // Without a focus the first key only places it, whatever the distance asked for.
  if (from < 0) return SetFocus(FirstShownSong());
  const int dir = delta > 0 ? 1 : -1;
  // With 10 entries, 8 + 5 stops at 9. If 9 is no song, the forward search fails and the backward
  // one returns to 8.
  const std::int32_t target = std::clamp(from + delta, 0, n - 1);
  // Past a banner or header in the direction of travel, else back towards where we came from.
  std::int32_t i = NextSong(target, dir);
  if (i < 0) i = NextSong(target, -dir);
  return SetFocus(i < 0 ? from : i);
}

bool ListKeys::PlayFocused() {
  UIList* l = list();
  const std::int32_t f = Focus();
  if (!l || f < 0) return false;
  // The play control of a row that is not on screen does not exist yet: bring it in first.
  if (!l->RendererOf(f)) l->ScrollIntoView(f);
  UIListElement* e = l->RendererOf(f);
  auto* row = e ? dynamic_cast<MusicUIItem*>(e->Com) : nullptr;
  // The row must show the focused song at this moment, or the click would play a different one.
  if (!row || !row->playButton || row->MusicInfo_() != focusSong_) return false;
  row->playButton->click();
  return true;
}

bool ListKeys::OnKey(const engine::KeyEvent& e) {
  if (!e.down || !enabled() || !node().active_in_hierarchy() || !list()) return false;
  const std::int32_t cc = std::max(list_->ConstraintCount, 1);
  // Held arrows and page keys keep moving, but a repeated Return is refused, so holding it plays
  // once.
  const std::string_view k = e.key;
  bool handled = false;
  if (k == "Down")
    handled = Move(cc);
  else if (k == "Up")
    handled = Move(-cc);
  else if (k == "PageDown")
    handled = Move(RowsPerPage());
  else if (k == "PageUp")
    handled = Move(-RowsPerPage());
  else if (k == "Home")
    handled = SetFocus(NextSong(0, +1));
  else if (k == "End")
    handled = SetFocus(NextSong(Count() - 1, -1));
  else if ((k == "Return" || k == "Keypad Enter") && !e.repeat)
    handled = PlayFocused();
  if (handled) KeyboardInUse = true;
  return handled;
}

void ListKeys::late_update(float /*delta_sec*/) {
  UIList* l = list();
  if (!l) return;
  // Repainted each frame because rows are recycled: one that now shows another index loses the
  // mark here.
  const std::int32_t f = KeyboardInUse ? Focus() : -1;
  for (UIListElement& e : l->listElements)
    if (auto* row = dynamic_cast<MusicUIItem*>(e.Com)) row->SetFocused(e.IsRenderer && e.Index == f);
}

}  // namespace cadenza
