#pragma once
// SearchList: the hall's search field. A press turns the hall into a search page: a second
// recycling list shows the songs whose title or singer contains the typed text (catalogue
// order), then a 96-high header and eight recommended songs. A blank query shows the header and
// the recommendations alone (the results are emptied and the list rebound, so no row is filled
// from an old result count). The back control and Esc leave the search page. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/content/cover_loader.hpp"
#include "src/music/music_info.hpp"
#include "src/hall/ui_list.hpp"

namespace engine {
class RectTransform;
class InputField;
}  // namespace engine

namespace cadenza {

class SearchList : public engine::Component, public engine::PointerDownHandler {
 public:
  static constexpr std::int32_t kRecommended = 8;

  engine::NodeRef searchResultPanel;
  engine::NodeRef mainList;
  ViewTemplate recommTitle;  // builds the header under `panel`
  engine::NodeRef panel;
  UIList* uiList = nullptr;
  ViewTemplate rowTemplate;
  engine::NodeRef text;  // the no-result caption
  bool search = false;
  float pos_x = 0, pos_y = 0, xvalue = 0;
  std::vector<std::string> songs;
  std::vector<MusicInfoPtr> infos;
  engine::NodeRef canvas;  // the hall's top bar ("TopItems")
  engine::NodeRef fewcoin;
  engine::NodeRef backControl;  // shown while searching; its press ends the search
  // Children of the top bar hidden while searching (those the bar lacks are skipped).
  static constexpr const char* kHiddenWhileSearching[] = {"Navigation", "Coin", "Star", "PlayerCenter", "TopPanel"};
  // The catalogue in its song-map order; taken from the game manager on start unless set before.
  std::vector<MusicInfoPtr> catalogue;

  // Songs of `catalogue` whose title, or else singer, contains the trimmed query, compared
  // folded for search (MusicInfo::Contain); catalogue order. A blank query matches nothing.
  static std::vector<MusicInfoPtr> Match(const std::vector<MusicInfoPtr>& catalogue, std::string_view query);

  void on_pointer_down(const engine::PointerEvent& e) override;
  void StartSearch();
  void Searching(const std::string& value);
  // Leaves the search page (nothing happens when not searching).
  void EndSearch();
  // Shows `texture` as the recommendation header's picture.
  void SetRandomCover(const CoverTexture& texture);
  void OnInit(std::int32_t index, UIComponent& view);
  bool NoResultShown() const;
  // The song at result-list index `index`: a result, a recommendation, or null (the header).
  MusicInfoPtr EntryAt(std::int32_t index) const;

 protected:
  void start() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void ShowTopBar(bool searching);
  engine::NodeRef header_;
  engine::UiInput::ListenerId keyListener_ = 0;
  void Rebind();
  MusicInfoPtr Recommended(std::int32_t k) const;
  void SlideInRows();
  void Move(float x, engine::Vec2 size, float alpha);
};

}  // namespace cadenza
