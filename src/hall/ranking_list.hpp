#pragma once
// RankingList: the hall's ranking panel. Shows one board ("All", "Week" or "Month") as a list
// of at most 100 rows with the player placed among them (src/leaderboard/ranking_rows.hpp), the
// player's fixed row with the player's percentage, the board's localised title, and a loading
// indicator while the boards are being built; when they cannot be built it shows an empty state
// with a message. It also prepares the country picker's entries (letter headings with an A–Z
// index) and the avatar picker's song ids. Registered as `instance` when it first wakes. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/geometry.hpp"
#include "src/hall/ui_list.hpp"
#include "src/leaderboard/ranking_info.hpp"

namespace engine {
class Button;
class Image;
}

namespace cadenza {

class AvatarList;
class CountryList;
class RankingUIItem;
class SetTextStr;
struct PlayerPoints;

class RankingList : public engine::Component {
 public:
  static inline RankingList* instance = nullptr;
  static constexpr float kPollSec = 0.5f;  // while the boards are not ready

  // Scene parts.
  RankingUIItem* selfUnit = nullptr;
  ViewTemplate usersUnitPrefab;
  SetTextStr* title = nullptr;
  CountryList* clist = nullptr;
  engine::NodeRef clistObj;
  AvatarList* alist = nullptr;
  engine::NodeRef alistObj;
  engine::NodeRef loadingobj;
  engine::NodeRef emptyobj;
  UIList* uiList = nullptr;
  std::vector<engine::Button*> indexButtons;  // the country picker's letters, A first
  // The three tab images by board type; the one on show gets `tabOn`, the others `tabOff`.
  std::vector<std::pair<std::string, engine::Image*>> tabImages;
  engine::Color tabOn = engine::Color::white();
  engine::Color tabOff{1, 1, 1, 0.12f};

  // State.
  std::vector<RankingInfo> RankingInfos, WeekRankingInfos, MonthRankingInfos;
  std::vector<std::string> countryName;
  std::vector<std::string> avatarId;
  RankingInfo& selfInfo;  // the player's record shared with the profile screen
  std::string week_key, week_value, month;
  std::string listType = "All";

  RankingList();

  // Tab buttons: "All", "Week", "Month".
  void ClickPanel(const std::string& type);
  // (Re)builds the list for `type` ("" = the board on show); stops a build still waiting.
  void CreateItems(const std::string& type, bool jumptonow);
  std::vector<RankingInfo> HandleRankingList(const std::string& results);
  void OnInit(std::int32_t index, UIComponent& view);
  void OnInitWeek(std::int32_t index, UIComponent& view);
  void OnInitMonth(std::int32_t index, UIComponent& view);

  void GetCountries();
  void GetAvatar();
  void GetWeekandMonth();

  // The player's compared points from the player center (zeros without one).
  static PlayerPoints CurrentPoints();
  // The rows of the board on show.
  const std::vector<RankingInfo>& Rows() const;

 protected:
  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  engine::Routine Build(std::string type, bool jumptonow);
  void Bind(std::vector<RankingInfo> rows);
  void ShowRows(std::vector<RankingInfo>& rows, std::int32_t index, UIComponent& view);
  void LabelIndex(char letter, std::size_t& j, std::int32_t header);
  engine::RoutineId building_ = 0;
};

}  // namespace cadenza
