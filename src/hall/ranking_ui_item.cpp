/*
 * Draws one player's entry, either as a recycled board row or as the player's own card, which is
 * told apart by its node name. Init fills a row and SelfInit the card, both through ShowCommon;
 * Play then slides the entry in. Edits on the card are written to secure storage and to the record
 * shared through RankingDataManager, after which Rebuild refills the card and has RankingList
 * build the board again. Parts an entry does not have stay null and are skipped.
 */
#include "src/hall/ranking_ui_item.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/assets.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/avatar_list.hpp"
#include "src/hall/country_list.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/leaderboard/ranking_rows.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/ui/text_gradient.hpp"

namespace cadenza {

namespace {

void Show(engine::Image* image, bool on) {
  if (image) image->node().set_active(on);
}

// Returns early for blank text, where there is no first character to count from. " Ann " gives
// "Ann".
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A first-use hint: hidden for good once its control was used.
void MarkUsed(const char* key, engine::Image* hint) {
  auto& prefs = engine::Storage::prefs();
  if (prefs.has_key(key)) return;
  prefs.set_int(key, 1);
  Show(hint, false);
  // WireCard reads this key for the avatar hint, so after the name or country control was used
  // that hint stays hidden the next time a card is wired.
  prefs.set_int("if_click_edit", 1);
}

}  // namespace

// An empty key, a flag missing from the pack or absent assets all give the fallback flag, so the
// result always names a texture.
std::string RankingUIItem::FlagTexture(const std::string& countryKey) {
  const std::string path = std::string(kFlagFolder) + countryKey;
  const bool known = !countryKey.empty() && engine::Assets::exists() &&
                     engine::Assets::get().pack().resource_file(path).has_value();
  return "res:" + (known ? path : std::string(kFlagFolder) + kFallbackFlag);
}

void RankingUIItem::awake() {
  Prepare();
  if (node().name() == kCardName) WireCard();
}

void RankingUIItem::Prepare() {
  // Also run before the first fill: the panel may fill its card before the card has woken.
  if (colors.empty()) colors = {fstColor, sndColor, trdColor};
  if (!textGradient && username) textGradient = username->node().get_component<TextGradient>();
}

void RankingUIItem::WireCard() {
  auto& prefs = engine::Storage::prefs();
  Show(forUserName, !prefs.has_key("click_edit_username"));
  Show(forCountry, !prefs.has_key("click_edit_country"));
  Show(forAvatar, !prefs.has_key("if_click_edit"));
  if (countryBtn) countryBtn->on_click.add([this] { ClickCountry(); });
  if (avatarBtn) avatarBtn->on_click.add([this] { ClickAvatar(); });
  if (nameInput) {
    nameInput->on_end_edit.add([this](const std::string&) { EditName(*nameInput); });
    if (userBtn) userBtn->on_click.add([this] { nameInput->activate(); });
  }
}

void RankingUIItem::ClickCountry() {
  PlayServices::DotEvent("ranking", "action", "nationality_click");
  RankingList* panel = RankingList::instance;
  if (!panel) return;
  // The picker is activated first: it was built hidden, so its parts wake here, before
  // InitCountryList fills the list.
  if (engine::Node* picker = panel->clistObj.get()) picker->set_active(true);
  MarkUsed("click_edit_country", forCountry);
  if (panel->clist) panel->clist->InitCountryList();
}

void RankingUIItem::ClickAvatar() {
  RankingList* panel = RankingList::instance;
  if (!panel) return;
  if (engine::Node* picker = panel->alistObj.get()) picker->set_active(true);
  Show(forAvatar, false);
  engine::Storage::prefs().set_int("if_click_edit", 1);
  if (panel->alist) panel->alist->InitAvatarList();
}

void RankingUIItem::ShowCommon(const RankingInfo& row) {
  Prepare();
  info = row;
  if (country) country->sprite.texture = FlagTexture(row.country);
  if (username) username->text = row.userName;
  if (score) score->text = std::to_string(row.totalPoint);
  LoadAvatar(row.head);
}

void RankingUIItem::ShowHighlight(bool on) {
  for (auto& ref : vipElements)
    if (engine::Node* n = ref.get()) n->set_active(on);
  if (engine::Node* n = icon.get()) n->set_active(!on);
  if (textGradient) textGradient->set_enabled(on);
}

void RankingUIItem::LoadAvatar(const std::string& head) {
  // A recycled row shows the neutral picture until its own entry's cover is in; a late cover
  // for the entry it showed before is dropped.
  const std::uint64_t gen = ++avatarGen_;
  if (avatar) avatar->sprite.texture = kNoAvatar;
  // The generation has already moved on, so a blank head also cancels a cover still loading for
  // the previous entry.
  if (Trim(head).empty()) return;
  const engine::NodeRef self = node().ref();
  HallServices::LoadCover(
      head,
      [this, self, gen, head](const CoverTexture& t) {
        // `self` is tested first because the node may be gone by now, and the members must not be
        // read then.
        if (!self || gen != avatarGen_ || t.name != head) return;
        if (avatar) avatar->sprite = t.sprite;
      },
      {});
}

void RankingUIItem::Init(const RankingInfo& row) {
  ShowCommon(row);
  if (rankingText) rankingText->text = std::to_string(row.ranking);
  // Rows are recycled, so the medal, glow and number are switched both ways each time; otherwise a
  // row that once showed a medal would keep it at rank 40.
  const bool medal = row.ranking >= 1 && row.ranking <= 3;
  Show(top3, medal);
  Show(top3Effect, medal);
  if (rankingText) rankingText->node().set_active(!medal);
  if (medal) {
    const std::string texture = "res:" + std::string(kMedalFolder) + "no" + std::to_string(row.ranking);
    if (top3) top3->sprite.texture = texture;
    // The glow is the medal's own shape, larger and tinted.
    if (top3Effect) top3Effect->sprite.texture = texture;
    // Ranks start at 1 and the colours at 0: rank 2 takes colors[1], which is sndColor.
    if (top3Effect && colors.size() == 3) top3Effect->color = colors[static_cast<std::size_t>(row.ranking - 1)];
  }
  ShowHighlight(row.isVip);
}

void RankingUIItem::SelfInit(const RankingInfo& row) {
  ShowCommon(row);
  if (rankingText) {
    // The card shows the player's standing from `selfranking`, whereas a board row shows its place
    // from `ranking`.
    rankingText->text = StandingText(row.selfranking);
    rankingText->node().set_active(true);
  }
  // Filled without notifying, so that showing the record does not count as an edit.
  if (nameInput) nameInput->set_text_without_notify(row.userName);
  ShowHighlight(true);
}

void RankingUIItem::Play(std::int32_t anim_count) {
  // A slide still running is finished first. The current position is read below as the resting
  // place, and read in mid-slide it would leave the entry settled off its place.
  if (anima) anima.complete();
  auto& rt = engine::rect_transform_of(node());
  const float target = rt.anchored_position().x;
  rt.set_anchored_position_x(posx);
  // Without a tween manager nothing would move the entry back from `posx`, so it is put in place
  // at once.
  if (!engine::TweenManager::current()) {
    rt.set_anchored_position_x(target);
    return;
  }
  anima = engine::tween_anchored_position_x(rt, target, animTime * 0.5f);
  // Entries follow one another: number 0 starts at once and number 3 waits three times delayTime.
  anima.set_delay(delayTime * static_cast<float>(anim_count));
}

void RankingUIItem::EditName(engine::InputField& input) {
  MarkUsed("click_edit_username", forUserName);
  PlayServices::DotEvent("ranking", "action", "name_click");
  auto& secure = engine::Storage::secure();
  RankingInfo& record = RankingDataManager::Instance().selfInfo;
  // Blank input stores nothing; the read below then brings back the saved name, or the record's
  // current one if none was saved.
  if (!Trim(input.text()).empty()) {
    const BlockedWordsController* filter = BlockedWordsController::Instance();
    const std::string name = filter ? filter->BlockWords(input.text()) : input.text();
    // Shows the filtered name in the field, the same text that is stored.
    input.set_text_without_notify(name);
    secure.set_string("userName", name);
  }
  record.userName = secure.get_string("userName", record.userName);
  Rebuild();
}

void RankingUIItem::EditCountry(const std::string& id) {
  engine::Storage::secure().set_string("rankingCountry", id);
  // Storage and the shared record are both updated, since Rebuild draws from the record and does
  // not read storage.
  RankingDataManager::Instance().selfInfo.country = id;
  Rebuild();
}

void RankingUIItem::EditAvatar(const std::string& id) {
  engine::Storage::secure().set_string("rankingAvatar", id);
  RankingDataManager::Instance().selfInfo.head = id;
  Rebuild();
}

void RankingUIItem::Rebuild() {
  SelfInit(RankingDataManager::Instance().selfInfo);
  // The empty type keeps the board on show, and `true` keeps the list at its current place after
  // the edit.
  if (RankingList* panel = RankingList::instance) panel->CreateItems("", true);
}

}  // namespace cadenza
