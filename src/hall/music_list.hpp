#pragma once
// MusicList: owns the hall's song list. Builds the recycling list from the catalogue's song lists
// (tab name → songs; "All" holds null banner slots at 0, 21, 42, ...), keeps one saved scroll
// position per list for as long as the hall lives, slides rows in and out when the tabs change,
// and keeps the selected song playing as the hall's music. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "src/music/music_info.hpp"
#include "src/hall/ui_list.hpp"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace cadenza {

class UIBannerCell;
class MusicUIItem;

class MusicList : public engine::Component {
 public:
  static inline MusicList* musicList = nullptr;

  ViewTemplate unitPrefab;
  ViewTemplate bannerPrefab;
  engine::RectTransform* canvas = nullptr;
  engine::NodeRef fewcoin;
  engine::Text* coin = nullptr;
  engine::Text* star = nullptr;
  engine::Text* AllsongText = nullptr;  // the list caption, in a pill fitted to its text
  // Where the search field rests in the top bar (its anchored x), where the song tab brings it back.
  float searchFieldX = -23.0f;
  std::string listType = "All";
  std::map<std::string, float> contentPos;
  UIList* uiList = nullptr;
  // The catalogue's song lists; taken from the game manager on start unless set before.
  const std::map<std::string, std::vector<MusicInfoPtr>>* infoLists = nullptr;
  bool Allsong = true;
  float animTime = 0.2f;
  float delayTime = 0.05f;
  std::int32_t anim_count = 0;
  std::vector<MusicInfoPtr> infos;

  void CreateItem(const std::string& type);
  void OnInit(std::int32_t index, UIComponent& view);
  void ClickMusicList(engine::RectTransform* toppanel, engine::RectTransform* searchInputfield);
  float LeaveMusicList(engine::RectTransform* toppanel, engine::RectTransform* searchInputfield);
  void PlayaniBack();
  void Playani();
  void SetPlayClip();

  // The song at index `index` of the bound list (null for a banner slot or out of range).
  MusicInfoPtr EntryAt(std::int32_t index) const;
  // Index of the song in the bound list, or -1.
  std::int32_t IndexOf(const std::string& id) const;
  // The row on screen showing the song, or null.
  MusicUIItem* ShownRow(const std::string& id);

 protected:
  void start() override;
  void on_destroy() override;

 private:
  void Slide(engine::RectTransform* rt, float x, float delay);
  // Lays the caption's pill out again after its text may have changed (language, list).
  engine::Routine RelayoutCaption();
};

}  // namespace cadenza
