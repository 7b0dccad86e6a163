/*
 * Runs the ranking panel from waking to a filled list. awake prepares the pickers' data, the
 * period titles and the player's card; showing the panel or clicking a tab goes through
 * CreateItems, which starts the Build coroutine. Build waits for the board's text and turns it
 * into rows, then Bind stores them and gives the list a handler that fills rows on demand.
 * listType is the shared state that picks the rule, the stored rows, the title and the lit tab.
 */
#include "src/hall/ranking_list.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/assets.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/avatar_list.hpp"
#include "src/hall/country_list.hpp"
#include "src/leaderboard/ranking_rows.hpp"
#include "src/hall/ranking_ui_item.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/player/player_center.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

namespace {

void SetActive(const engine::NodeRef& ref, bool on) {
  if (engine::Node* n = ref.get()) n->set_active(on);
}

engine::Text* LabelOf(engine::Button& b) { return b.node().get_component_in_children<engine::Text>(); }

}  // namespace

// Binds the reference, so the total written in awake lands in the manager's own record, the one
// RankingUIItem edits.
RankingList::RankingList() : selfInfo(RankingDataManager::Instance().selfInfo) {}

void RankingList::awake() {
  instance = this;
  GetCountries();
  GetAvatar();
  GetWeekandMonth();
  RankingDataManager::Instance().LoadSelfInfo();
  selfInfo.totalPoint = CurrentPoints().total;
  if (selfUnit) {
    selfUnit->SelfInit(selfInfo);
    selfUnit->Play(0);
  }
}

void RankingList::on_enable() { CreateItems(listType, false); }

void RankingList::on_destroy() {
  // Another panel may have registered since; its pointer must survive the end of this one.
  if (instance == this) instance = nullptr;
}

PlayerPoints RankingList::CurrentPoints() {
  const PlayerCenter* pc = PlayerCenter::Instance;
  if (!pc) return {};
  return {pc->TotalPoint(), pc->WeekTotalPoint(), pc->MonthTotalPoint()};
}

const std::vector<RankingInfo>& RankingList::Rows() const {
  if (listType == "Week") return WeekRankingInfos;
  if (listType == "Month") return MonthRankingInfos;
  return RankingInfos;
}

void RankingList::ClickPanel(const std::string& type) { CreateItems(type, false); }

void RankingList::CreateItems(const std::string& type, bool jumptonow) {
  // Stops a build still polling, so that two coroutines do not bind the list one after the other.
  if (building_) stop_routine(building_);
  building_ = 0;
  if (!node().active_in_hierarchy()) return;  // built when the panel is shown
  building_ = start_routine(Build(type, jumptonow));
}

// `type` is taken by value because the coroutine outlives the call, and may outlive the caller's
// string.
engine::Routine RankingList::Build(std::string type, bool jumptonow) {
  if (!type.empty()) listType = type;
  const auto& data = RankingDataManager::Instance();
  SetActive(emptyobj, false);
  std::optional<std::string> text;
  // The text is tested before the first wait, so a board that is ready shows no loading indicator.
  // boardsFailed ends the loop without text; the rows then stay empty and lead to the empty state.
  while (!(text = data.GetRankingList(listType))) {
    if (data.boardsFailed) break;
    SetActive(loadingobj, true);
    co_await engine::WaitSeconds{kPollSec};
  }
  SetActive(loadingobj, false);
  std::vector<RankingInfo> rows;
  if (text) rows = HandleRankingList(*text);
  if (rows.empty()) {
    // No board to show: say so rather than spin for ever.
    spdlog::warn("ranking: board {} unavailable", listType);
    SetActive(emptyobj, true);
    if (uiList) uiList->BindItemsRenderHandle<RankingUIItem>({}, usersUnitPrefab, 0);
    co_return;
  }
  // Read before Bind rebinds the list: with `jumptonow` the player stays at the same place,
  // otherwise the board starts at row 0.
  const std::int32_t index = jumptonow && uiList ? uiList->CurIndex() : 0;
  Bind(std::move(rows));
  if (selfUnit) {
    selfUnit->SelfInit(selfInfo);
    selfUnit->Play(0);
  }
  if (!uiList) co_return;
  uiList->JumpToIndex(index);
  uiList->RefreshItem();
  std::int32_t k = 0;
  for (UIListElement* e : uiList->GetRendererElements())
    if (auto* row = dynamic_cast<RankingUIItem*>(e->Com)) row->Play(k++);
}

void RankingList::Bind(std::vector<RankingInfo> rows) {
  // Counted first, since `rows` is moved into a member below.
  const auto n = static_cast<std::int32_t>(rows.size());
  ItemRenderHandler handler;
  std::string key;
  if (listType == "Week") {
    WeekRankingInfos = std::move(rows);
    handler = [this](std::int32_t i, UIComponent& v) { OnInitWeek(i, v); };
    key = week_key + "-" + week_value;
  } else if (listType == "Month") {
    MonthRankingInfos = std::move(rows);
    handler = [this](std::int32_t i, UIComponent& v) { OnInitMonth(i, v); };
    key = month;
  } else {
    RankingInfos = std::move(rows);
    handler = [this](std::int32_t i, UIComponent& v) { OnInit(i, v); };
    key = "Global Leaderboard";
  }
  if (title) title->SettingKey(key);
  for (auto& [type, image] : tabImages)
    if (image) image->color = type == listType ? tabOn : tabOff;
  if (uiList) uiList->BindItemsRenderHandle<RankingUIItem>(std::move(handler), usersUnitPrefab, n);
}

// Gives no rows when the board type has no rule or the text cannot be read; Build shows both as an
// unavailable board.
std::vector<RankingInfo> RankingList::HandleRankingList(const std::string& results) {
  const BoardRule* rule = FindBoardRule(listType);
  auto board = ReadRankingInfos(results);
  if (!rule || !board) return {};
  return PlaceRankingRows(*board, *rule, CurrentPoints(), selfInfo);
}

void RankingList::ShowRows(std::vector<RankingInfo>& rows, std::int32_t index, UIComponent& view) {
  const BoardRule* rule = FindBoardRule(listType);
  if (!rule || index < 0 || static_cast<std::size_t>(index) >= rows.size()) return;
  auto& row = rows[static_cast<std::size_t>(index)];
  // The shown form is written back into the stored board, so a row scrolled into view again passes
  // through ShownRow a second time, which must accept its own result.
  row = ShownRow(row, static_cast<std::size_t>(index), *rule);
  if (auto* item = dynamic_cast<RankingUIItem*>(&view)) item->Init(row);
}

void RankingList::OnInit(std::int32_t index, UIComponent& view) { ShowRows(RankingInfos, index, view); }
void RankingList::OnInitWeek(std::int32_t index, UIComponent& view) { ShowRows(WeekRankingInfos, index, view); }
void RankingList::OnInitMonth(std::int32_t index, UIComponent& view) { ShowRows(MonthRankingInfos, index, view); }

void RankingList::GetWeekandMonth() {
  // Qualified because the member function hides the free function of the same name.
  auto titles = cadenza::GetWeekandMonth(std::chrono::floor<std::chrono::days>(StaticUtlis::Now()));
  week_key = std::move(titles.week_key);
  week_value = std::move(titles.week_value);
  month = std::move(titles.month);
}

void RankingList::GetAvatar() {
  // Cleared first, so without a game manager or music center the list is empty and the unlocked
  // count becomes 0.
  avatarId.clear();
  if (GameManager* gm = GameManager::Instance(); gm && gm->musicCenter)
    avatarId = gm->musicCenter->MusicIdList();
  if (PlayerCenter::Instance) PlayerCenter::Instance->unlockedMusicNum = static_cast<std::int32_t>(avatarId.size());
}

// Labels index buttons from `j` on up to the one for `letter`, greying those passed over; that
// one jumps the country list to entry `header`. Never runs past the last button.
void RankingList::LabelIndex(char letter, std::size_t& j, std::int32_t header) {
  // With `j` at 0 and letter 'C', A and B are greyed, C gets the click and `j` ends at 3, where
  // the next call resumes. Letters must therefore come in ascending order: one already passed is
  // not found again, and the loop would grey the buttons that remain.
  for (; j < indexButtons.size(); ++j) {
    engine::Button* b = indexButtons[j];
    engine::Text* label = b ? LabelOf(*b) : nullptr;
    const char shown = static_cast<char>('A' + j);
    if (label) label->text = std::string(1, shown);
    if (shown == letter) {
      if (b) b->on_click.add([this, header] {
        if (clist) clist->JumpToIndex(header);
      });
      ++j;
      return;
    }
    if (label) label->color.a = 0.5f;
  }
}

void RankingList::GetCountries() {
  countryName.clear();
  const LanguageManager* lang = LanguageManager::Current();
  std::vector<std::string> names;
  if (engine::Assets::exists()) {
    const std::string folder = std::string(RankingUIItem::kFlagFolder);
    // The folder's last character, the separator FlagTexture relies on when it appends a key, is
    // cut off for the listing.
    for (const auto& path : engine::Assets::get().pack().resource_paths(folder.substr(0, folder.size() - 1))) {
      std::string name = path.substr(path.rfind('/') + 1);
      // Only countries with a name in the language table are offered.
      if (!name.empty() && lang && lang->GetValueToKey(name) != name) names.push_back(std::move(name));
    }
  }
  char letter = 0;
  std::size_t j = 0;
  // Each change of first letter adds a heading entry before the names. Albania, Austria, Belgium
  // become A, Albania, Austria, B, Belgium, and the index buttons for A and B jump to entries 0
  // and 3.
  for (const auto& name : names) {
    if (name[0] != letter) {
      letter = name[0];
      countryName.emplace_back(1, letter);
      LabelIndex(letter, j, static_cast<std::int32_t>(countryName.size()) - 1);
    }
    countryName.push_back(name);
  }
  SetActive(clistObj, false);
}

}  // namespace cadenza
