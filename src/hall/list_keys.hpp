#pragma once
// ListKeys: desktop keys for a song list (on the node of its UIList). Up and Down move the focus
// row by one row, Page Up and Page Down by a screenful, Home and End to the ends; the list
// scrolls so the focus row stays whole on screen. Return (or the keypad's Enter) plays the
// focused song through its row's play control. Entries without a song (banner slots, the
// recommendation header) are stepped over. Only a list that is showing (active in the
// hierarchy) takes keys, so the hall's song list and the search results never both move.
// The focus is kept as a song: when the list is rebound and another song sits at that index,
// the focus is dropped and the next key starts from the first row on screen. The focus row shows
// its mark once the keyboard has been used, so touch play never sees one. Main thread only.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/music/music_info.hpp"

namespace cadenza {

class UIList;
class MusicUIItem;

class ListKeys : public engine::Component {
 public:
  // Set by the first key a list takes: until then (touch play) no row shows the focus mark.
  static inline bool KeyboardInUse = false;

  // The song at list index `index`, or null for an entry that is not a song row.
  std::function<MusicInfoPtr(std::int32_t index)> entry;

  // Handles one key event (the key listener calls it; true when the key was the list's).
  bool OnKey(const engine::KeyEvent& e);
  // Focuses `index` (a song entry) and, unless told not to, scrolls it into view; false when it
  // is not a song.
  bool SetFocus(std::int32_t index, bool scroll = true);
  void ClearFocus();
  // The focus index, or -1 when there is none (or the list was rebound under it).
  std::int32_t Focus() const;
  // Plays the focused song; false when there is none.
  bool PlayFocused();

 protected:
  void on_enable() override;
  void on_disable() override;
  void late_update(float delta_sec) override;

 private:
  UIList* list();
  bool IsSong(std::int32_t index) const;
  std::int32_t Count() const;
  std::int32_t RowsPerPage();
  // The first song at or after `from` going in `dir` (+1 / -1), or -1.
  std::int32_t NextSong(std::int32_t from, int dir) const;
  std::int32_t FirstShownSong();
  bool Move(int delta);

  UIList* list_ = nullptr;
  std::int32_t focus_ = -1;
  MusicInfoPtr focusSong_;
  engine::UiInput* input_ = nullptr;
  engine::UiInput::ListenerId listener_{};
};

}  // namespace cadenza
