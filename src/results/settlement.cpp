/*
 * Books a finished song and plays the results sequence. FinishedSong::last and the PointCount
 * figures bring the outcome in; start books them into the stores, then AfterCheckReview runs the
 * timed stars, number counts and coins. The flag if_played_animation locks the buttons from the
 * award step until the coins are booked. Order matters: the song id is read before the scores, the
 * score is capped before it is compared or shown, and the next song is selected before the award
 * step looks for its own.
 */
#include "src/results/settlement.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/music/music_info.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/star_line.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/player/player_center.hpp"
#include "src/results/award_manager.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/results/results_services.hpp"
#include "src/core/config_center.hpp"
#include "src/results/timing_panel.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

void FinishedSong::Capture(const Sliders& s) {
  // The results are copied by value, so the screen does not need the Sliders object any more.
  last.valid = true;
  last.musicId = s.musicId;
  last.if_success = s.if_success;
  last.nextsong = s.nextsong;
  last.level_time = s.level_time;
  last.level_use_clip = s.level_use_clip;
  last.nextClip = s.nextClip;
  last.starcount = s.starLine ? s.starLine->starcount : 0;
}

namespace {

constexpr const char* kWin = "胜利";
constexpr const char* kFail = "失败";

engine::PrefStore& prefs() { return engine::Storage::prefs(); }
engine::SecurePrefStore& secure() { return engine::Storage::secure(); }

std::string float_text(float v) { return fmt::format("{}", v); }

MusicInfo* find_song(const std::string& id) {
  auto* gm = GameManager::Instance();
  // Null means no game manager, no catalogue or an unknown id; callers then show the id itself or
  // leave the field out.
  return gm && gm->musicCenter ? gm->musicCenter->Find(id) : nullptr;
}

std::string new_player_song() {
  auto* gm = GameManager::Instance();
  return gm ? gm->newPlayerMusicName : Sliders::newPlayerMusicName;
}

void set_selected(const std::string& id) {
  if (auto* gm = GameManager::Instance())
    gm->SetSelectedMusic(id);
  else
    prefs().set_string("SelectedMusic", id);
}

// Waits `sec` of frame time, then runs `fn`.
engine::Routine after(float sec, std::function<void()> fn) {
  // A delay of 0 skips the wait, so the first star is not held back by a frame.
  if (sec > 0) co_await engine::WaitSeconds{sec};
  fn();
}

// Books the score as the song's best of the period and adds just the gain to the total. With 300
// stored, a score of 500 adds 200 and stores 500, while a score of 200 changes neither. A song not
// yet in the file counts as 0 and gets an entry even for a score of 0.
void compare_period(const std::string& type, const std::string& text, const std::string& musicId, int32_t point,
                    bool week) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) {
    spdlog::error("{}: not a JSON object; period total not booked", type);
    return;
  }
  int32_t e = 0;
  // An entry that is not an integer is read as 0, so the full score counts as gain.
  if (auto it = parsed.find(musicId); it != parsed.end() && it->is_number_integer()) e = it->get<int32_t>();
  const bool missing = !parsed.contains(musicId);
  if (e < point) {
    if (auto* pc = PlayerCenter::Instance) {
      if (week)
        pc->SetWeekTotalPoint(pc->WeekTotalPoint() + point - e);
      else
        pc->SetMonthTotalPoint(pc->MonthTotalPoint() + point - e);
    }
    parsed[musicId] = point;
  } else if (missing) {
    parsed[musicId] = point;
  }
  RankingDataManager::Instance().SaveWeekOrMonthScore(type, parsed.dump());
}

}  // namespace

std::string Settlement::NextSceneName() {
  if (!engine::Engine::exists()) return kNextScene;
  // The preferred scene is used when it is registered, else the play scene. With no engine running
  // the preferred name is returned unchecked.
  return engine::Engine::get().has_scene(kNextScene) ? kNextScene : Sliders::kScene;
}

void Settlement::awake() { Instance = this; }

void Settlement::on_destroy() {
  // If a newer screen has already taken Instance, it is left alone.
  if (Instance == this) Instance = nullptr;
}

void Settlement::start() {
  Instance = this;
  if (auto* sm = SoundManager::Instance()) sm->AudioPause();
  // Must run before AfterCheckReview, which uses the status, earned stars and award manager that
  // are set here.
  LoadSettlement();
  AfterCheckReview();
  ApplyVerticalSafeArea();
}

void Settlement::CompareWeekPoints(const std::string& text, const std::string& id, int32_t point) {
  compare_period("weekscore", text, id, point, true);
}

void Settlement::CompareMonthPoints(const std::string& text, const std::string& id, int32_t point) {
  compare_period("monthscore", text, id, point, false);
}

void Settlement::LoadSettlement() {
  const FinishedSong& song = FinishedSong::last;
  {
    // Everything this screen books goes to the stores as one transaction.
    engine::PrefStore::Batch batch(prefs());
    // Comes first because it sets musicId, the key for all the booking that follows.
    CountSongOfTheDay();
    const int32_t score = CapScore();
    const int32_t best = BookBest(score);
    BookPeriodScores(score);
    BookStars(song);
    ReportLevelTime(song);
    if (song.if_success)
      OfferNextSong(song);
    else
      OfferRetry(song);
    ShowTotals(score, best);
  }
  ShowPlayedSong();
  StartAwardStep();
  // Taken after the steps above have filled outcome_; ShowCoins later corrects the coin total in
  // both copies.
  lastOutcome = outcome_;
}

void Settlement::CountSongOfTheDay() {
  prefs().set_int("3SongsPerDay", prefs().get_int("3SongsPerDay", 0) + 1);
  musicId = prefs().get_string("SelectedMusic", new_player_song());
}

int32_t Settlement::CapScore() {
  auto* pc = PlayerCenter::Instance;
  // Without a player center there are no ceilings, so the score passes unchanged.
  if (!pc) return PointCount::LastPoint;
  auto it = pc->maxPointsDic.find(musicId);
  if (it != pc->maxPointsDic.end() && it->second < PointCount::LastPoint) {
    const MusicInfo* info = find_song(musicId);
    // Sent before the cap is applied, so the event carries the score as it was played.
    PlayServices::DoEventMultiple("game_result",
                                  {"music_name", info ? info->musicName : musicId, "music_number",
                                   std::to_string(info ? info->orderNumber : 0), "score_error",
                                   std::to_string(PointCount::LastPoint)});
    // Overwritten in place so that the number counted up on screen is the capped one too: with a
    // ceiling of 900, a score of 1000 is booked and shown as 900.
    PointCount::LastPoint = it->second;
  }
  return PointCount::LastPoint;
}

int32_t Settlement::BookBest(int32_t score) {
  const int32_t best = secure().get_int(musicId, 0);
  // Only a score above the best is a new record: a tie (a failed first try at 0 among them) is not.
  const bool newRecord = score > best;
  if (RecordImg) RecordImg->sprite = ResourceSprite(newRecord ? "15 结算界面/newrecord" : "15 结算界面/得分紫框");
  if (RecordText) SetTextStr::Bind(*RecordText, newRecord ? "新记录" : "记录");
  if (best < score) {
    secure().set_int(musicId, score);
    secure().save();
    // The total grows by the difference: a best of 300 beaten by 450 adds 150.
    if (auto* pc = PlayerCenter::Instance) pc->SetTotalPoint(pc->TotalPoint() + score - best);
  }
  // This is the best from before this song; ShowTotals takes the larger of it and the score.
  return best;
}

void Settlement::BookPeriodScores(int32_t score) {
  // The roll-over has to precede the loads below. It may empty the period files and totals, and
  // the score must be added to the new period, not the old one.
  if (auto* pc = PlayerCenter::Instance) pc->ClearPoint();
  // The period files answer later, on the main thread.
  const std::string id = musicId;
  // The callbacks hold the id and score by value and do not use this, so the booking does not
  // depend on the screen still being there.
  auto week = RankingDataManager::Instance().LoadScore(
      "weekscore", [id, score](const std::string& t) { CompareWeekPoints(t, id, score); });
  auto month = RankingDataManager::Instance().LoadScore(
      "monthscore", [id, score](const std::string& t) { CompareMonthPoints(t, id, score); });
  // The player's record is uploaded once both are booked, so it carries this song's week and
  // month points (a live billboard shows them).
  auto pending = std::make_shared<int>(2);
  // Both loads share the counter, 2 to 1 to 0, and whichever finishes second starts the upload.
  // The result itself is not looked at.
  auto booked = [pending](const engine::Result<std::string>&) {
    if (--*pending == 0 && ResultsServices::hooks.upload) ResultsServices::hooks.upload();
  };
  week.on_done(booked);
  month.on_done(booked);
}

void Settlement::BookStars(const FinishedSong& song) {
  // The star total is the sum of the songs' best star counts.
  earnedStars_ = std::clamp(song.starcount, 0, 3);
  MusicData data(musicId);
  const int oldStars = data.StarNum();
  // A worse run keeps the song's earlier star count.
  const int newStars = std::max(oldStars, earnedStars_);
  data.SetStarNum(newStars);
  // The song's old share is swapped for the new one: a total of 20 with stars going from 1 to 3
  // becomes 22.
  if (auto* csm = CoinStarManager::Instance()) csm->SetStarNum(csm->StarNum() - oldStars + newStars);
}

void Settlement::ReportLevelTime(const FinishedSong& song) {
  const float length = song.level_use_clip ? static_cast<float>(song.level_use_clip->length_sec()) : 0.0f;
  PlayServices::DoEventMultiple("level", {"level_name", musicId, "level_time", float_text(song.level_time),
                                          "default_level_time", float_text(length)});
}

void Settlement::OfferNextSong(const FinishedSong& song) {
  auto* gm = GameManager::Instance();
  // PlayButton reads this to decide between the next song and a retry.
  playNextOnButton = true;
  if (nextBtn) nextBtn->sprite = ResourceSprite("15 结算界面/next按钮");
  // Passing the new player's song ends the new-player state; failing it goes through OfferRetry
  // and leaves the state alone.
  if (musicId == new_player_song()) {
    prefs().set_int("freerevive", 0);
    ConfigCenter().SetIsNewPlayer(false);
  }
  // Three sources in turn: the song named by the play screen, the catalogue's selector, and last
  // the song just played.
  nextid = TrimText(song.nextsong);
  if (nextid.empty() && gm && gm->musicCenter && gm->musicCenter->NextSongSelector_)
    nextid = gm->musicCenter->NextSongSelector_->GetNextSong(musicId, false);
  if (nextid.empty()) nextid = musicId;
  secure().set_int(nextid, secure().get_int(nextid, 0));  // opened (keeps a best it may have)
  set_selected(nextid);
  ShowSong(prefs().get_string("SelectedMusic", nextid));
  status = kWin;
  engine::ClipPtr next = gm ? gm->NextAudioClip : nullptr;
  // The clip captured with the finished song is accepted only if its name is nextid; otherwise the
  // music would not match the song on show.
  if (!next && song.nextClip && song.nextClip->name() == nextid) next = song.nextClip;
  if (next)
    setNextClip(next);
  else
    DownloadNextClipAgain();
  if (NextImage) NextImage->set_active(true);
  if (effect) effect->set_active(true);
}

void Settlement::OfferRetry(const FinishedSong& song) {
  auto* gm = GameManager::Instance();
  playNextOnButton = false;
  if (nextBtn) nextBtn->sprite = ResourceSprite("15 结算界面/retry按钮");
  // Prefers the clip the game manager is playing and falls back to the one captured with the
  // level.
  engine::ClipPtr again = gm && gm->playingItem ? gm->playingItem : song.level_use_clip;
  if (again)
    if (auto* sm = SoundManager::Instance()) sm->AudioPlay(again, true);
  // On a failure the next song is the same one, so the outcome and the selection both point to the
  // retry.
  nextid = musicId;
  set_selected(musicId);
  ShowSong(musicId);
  if (NextImage) NextImage->set_active(false);
  status = kFail;
}

void Settlement::ShowTotals(int32_t score, int32_t best) {
  if (auto* pc = PlayerCenter::Instance) pc->ifCanReturn = true;
  auto* csm = CoinStarManager::Instance();
  const int32_t coins = csm ? csm->CoinNum() : 0;
  // The coin total before this song's coins, which the play screen has already added.
  shownCoins_ = coins - PointCount::LastCoin;
  // With 50 coins in total and 7 from this song the label starts at 43.
  if (Coin) Coin->text = std::to_string(shownCoins_);
  if (Star) Star->text = std::to_string(csm ? csm->StarNum() : 0);
  // The order of the values must match the fields of the outcome. The coin total here is still
  // without the bonus.
  outcome_ = {musicId, FinishedSong::last.if_success, score, std::max(best, score), earnedStars_, coins,
              csm ? csm->StarNum() : 0, nextid};
}

void Settlement::ShowPlayedSong() {
  // A song missing from the catalogue is shown by its id, with an empty singer name.
  const MusicInfo* info = find_song(musicId);
  if (playedName) playedName->text = info ? info->musicName : musicId;
  if (playedSinger) playedSinger->text = info ? info->singerName : std::string();
  if (timing)
    timing->Show(PointCount::LastHitErrors, {PointCount::LastPerfectCount, PointCount::LastGreatCount,
                                             PointCount::LastMissCount, PointCount::LastMaxCombo});
}

void Settlement::StartAwardStep() {
  PlayServices::DotEvent("UE", "view_show", status);
  if (!awardManager) awardManager = node().get_component_in_children<AwardManager>();
  if (awardManager) {
    // Set here so that Awarding pays out on this screen and need not look up Settlement::Instance.
    awardManager->settlement = this;
    // SetAward searches from the selected song, which the offer step has already moved to nextid.
    awardManager->SetAward();
  }
  AfterShowInters();  // no interstitial here: the continuation runs at once
  // The record's upload follows the booking of the period files (BookPeriodScores).
}

void Settlement::AfterShowInters() {
  PlayServices::Banner(true);
  // Locks the buttons. The last step of AfterCheckReview releases them, through the award manager
  // or directly.
  if (!if_played_animation) if_played_animation = true;
}

void Settlement::AfterCheckReview() {
  // Run once per screen: a second run would advance the award counter and pay the coins again.
  if (sequenceStarted_) return;
  sequenceStarted_ = true;
  if (auto* sm = SoundManager::Instance())
    sm->PlayOneShot(status == kWin ? EnumSoundName::胜利结算 : EnumSoundName::失败结算, 2.0f, 0.0f);
  // earnedStars_ was clamped to 0 to 3, which keeps the index within the star slots. Three stars
  // light at 0, 0.2 and 0.4 seconds.
  for (int i = 0; i < earnedStars_; ++i) {
    start_routine(after(0.2f * static_cast<float>(i), [this, i] {
      const auto k = static_cast<std::size_t>(i);
      if (Stars[k]) Stars[k]->sprite = sprite;
      if (starParticles[k]) starParticles[k]->set_active(true);
    }));
  }
  start_routine(after(0.2f, [this] {
    ShowPoints(Points, PointCount::LastPoint, true);
    ShowPoints(PerfectCount, PointCount::LastPerfectCount, false);
    ShowPoints(GreatCount, PointCount::LastGreatCount, false);
    // Needs three stars as well as no misses; a clean run with fewer stars does not show it.
    if (AllCombo) AllCombo->set_active(PointCount::LastMissCount == 0 && earnedStars_ == 3);
  }));
  if (CoinText) CoinText->text = "+" + std::to_string(PointCount::LastCoin);

  // Award counter 1, 2, 3, 1, ...: the wrap opens the award step's song.
  const int n = prefs().get_int("awardCount", 1);
  if (n < 3) {
    prefs().set_int("awardCount", n + 1);
  } else {
    engine::PrefStore::Batch batch(prefs());
    // The counter goes back to 1 on the third screen. The award song is then opened by storing its
    // present best, or 0 if it has none, so an earlier score is kept.
    prefs().set_int("awardCount", 1);
    if (awardManager && !awardManager->nextsong.empty() && awardManager->nextsong != "AllSongsComplete")
      secure().set_int(awardManager->nextsong, secure().get_int(awardManager->nextsong, 0));
  }
  // Starts once the stars have had their turn, after 0.6 seconds for three. The captured n is the
  // counter from before it was advanced.
  start_routine(after(0.2f * static_cast<float>(earnedStars_), [this, n] {
    if (awardManager)
      awardManager->Awarding(n);
    else {
      ShowCoins();
      if_played_animation = false;
    }
    sequenceDone_ = true;
  }));
}

// Lists the numbers a count-up shows, with steps that shrink near the end. For 620 it takes 2
// steps of 100 to 200, 32 steps of 10 to 520 and 100 steps of 1, which makes 135 values including
// the 0. A step is smaller than the rest or is 1, so the last value hits the target exactly; a
// target of 0 gives a single 0.
std::vector<int32_t> Settlement::ShowPointsValues(int32_t target) {
  std::vector<int32_t> out;
  int32_t v = 0;
  out.push_back(v);
  while (v < target) {
    const int32_t rest = target - v;
    v += rest > 500 ? 100 : rest > 100 ? 10 : 1;
    out.push_back(v);
  }
  return out;
}

namespace {
engine::Routine count_up(engine::NodeRef owner, engine::Text* label, std::vector<int32_t> values, float step_sec) {
  float elapsed = 0.0f;
  std::size_t k = 0;
  while (k < values.size()) {
    // The label goes with its node, so the node is checked after each wait and before the label is
    // touched.
    if (!owner.get()) co_return;
    while (k < values.size() && static_cast<float>(k) * step_sec <= elapsed + 1e-6f) ++k;
    // Value 0 is due at time 0, so k is at least 1 here. Several values can fall due in one frame:
    // at 0.001 seconds each, a frame of 0.016 seconds passes about 16 and draws just the latest.
    label->text = std::to_string(values[k - 1]);
    if (k >= values.size()) break;
    co_await engine::WaitFrame{};
    elapsed += engine::Engine::get().time().delta_sec;
  }
}
}  // namespace

void Settlement::ShowPoints(engine::Text* label, int32_t target, bool richText) {
  if (!label) return;
  // A negative target is raised to 0, so the list holds at least one value and the division below
  // is valid.
  std::vector<int32_t> values = ShowPointsValues(std::max(target, 0));
  label->color.a = 0.0f;
  engine::tween_alpha(*label, 1.0f, 0.3f).set_bound(label->node());
  // The rich form spreads its list over one second whatever its length, so 135 values get 1/135
  // second each. The plain form takes a millisecond per value.
  const float step = richText ? 1.0f / static_cast<float>(values.size()) : 0.001f;
  // The step is worked out first because the list is moved away here. The routine belongs to the
  // label's node, not to this component.
  label->node().start_routine(count_up(label->node().ref(), label, std::move(values), step));
}

// Splits an amount into threes and then ones: 8 becomes 3, 3, 1, 1. The number of entries matches
// the number of coins ShowCoins launches for that amount.
std::vector<int32_t> Settlement::CoinSteps(int32_t t) {
  std::vector<int32_t> out;
  if (t <= 0) return out;
  for (int32_t i = 0; i < t / 3; ++i) out.push_back(3);
  for (int32_t i = 0; i < t % 3; ++i) out.push_back(1);
  return out;
}

void Settlement::ShowCoins() {
  auto* csm = CoinStarManager::Instance();
  if (!csm) return;
  int32_t t = PointCount::LastCoin;
  // The total already holds this song's coins, so they are taken off before the raised amount is
  // added. With a total of 50 and 7 coins, o is 43, t becomes 7 * 6 / 5 = 8 and the new total is
  // 51.
  const int32_t o = csm->CoinNum() - t;
  t = t * 6 / 5;  // integer part of 1.2 t, without rounding error
  coinsBefore_ = o;
  coinBonus_ = t;
  shownCoins_ = o;
  if (Coin) Coin->text = std::to_string(o);
  // Booked at once, before a coin flies, so leaving the screen early loses the animation but not
  // the coins.
  csm->SetCoinNum(o + t);
  outcome_.coins_total = csm->CoinNum();
  lastOutcome.coins_total = outcome_.coins_total;
  // One coin stands for three where possible: 8 gives 2 + 2 = 4 coins. An amount of 0 launches
  // none.
  const int32_t k = t / 3 + t % 3;
  for (int32_t i = 1; i <= k; ++i) FlyCoin(i, k);
}

void Settlement::FlyCoin(int i, int k) {
  ++coinsFlying_;
  // With i from 1 to k the coins appear spread over one second, the last at 1.0. The caller's loop
  // guarantees that k is at least 1.
  const float appear = static_cast<float>(i) / static_cast<float>(k);
  engine::Node* coinNode = nullptr;
  // Without a prefab or a field to place it in, no image is made, but the sounds and label steps
  // below still run on time.
  if (coinPrefab && FewCoin && FewCoin->parent()) {
    engine::Node& c = FewCoin->parent()->add_child("coin");
    coinNode = &c;
    auto& rt = engine::rect_transform_of(c);
    auto& src = engine::rect_transform_of(*FewCoin);
    auto& img = c.add_component<engine::Image>();
    if (auto* p = coinPrefab->get_component<engine::Image>()) img.sprite = p->sprite;
    rt.set_size_delta(engine::rect_transform_of(*coinPrefab).size_delta());
    // Scattered within ±0.75 of the coin field's half size around it.
    const engine::Vec2 half = src.size_delta() * 0.5f;
    rt.set_anchored_position(src.anchored_position() + engine::Vec2{StaticUtlis::RandomRange(-0.75f, 0.75f) * half.x,
                                                                      StaticUtlis::RandomRange(-0.75f, 0.75f) * half.y});
    rt.set_scale({0, 0});
    img.color.a = 0.0f;
    // A coin grows for 0.1 seconds, rests for 0.7 and flies for 1.0. The routine that removes it
    // uses the same sum, so a change to one must be made in both.
    engine::tween_scale(rt, {1, 1}, 0.1f).set_delay(appear).set_bound(c);
    engine::tween_alpha(img, 1.0f, 0.1f).set_delay(appear).set_bound(c);
    if (Coin && Coin->node().parent()) {
      engine::RectTransform& target = engine::rect_transform_of(*Coin->node().parent());
      engine::tween_position(rt, target.position(), 1.0f).set_delay(appear + 0.1f + 0.7f).set_bound(c);
    }
  }
  // Kept as a reference, not a pointer, because the node may be gone when the delayed routine
  // fires.
  engine::NodeRef coinRef = coinNode ? coinNode->ref() : engine::NodeRef{};
  start_routine(after(appear, [i] {
    // The sound plays for coins 3, 6, 9 and so on, so many coins do not each add one.
    if (i % 3 == 0)
      if (auto* sm = SoundManager::Instance()) sm->PlayOneShot(EnumSoundName::金币出现, 1.0f, 0.0f);
  }));
  start_routine(after(appear + 0.1f + 0.7f + 1.0f, [this, coinRef] {
    if (auto* n = coinRef.get()) n->destroy();
    // The label moves as a coin lands, so it reaches the booked total with the last one.
    StepCoinLabel();
    --coinsFlying_;
    if (auto* sm = SoundManager::Instance()) {
      sm->PlayOneShot(EnumSoundName::金币获得, 0.5f, 0.0f);
      sm->PlayOneShot(EnumSoundName::金币收集, 0.5f, 0.0f);
    }
  }));
}

void Settlement::StepCoinLabel() {
  const int32_t total = coinsBefore_ + coinBonus_;
  const int32_t rest = total - shownCoins_;
  if (rest <= 0) return;
  // Takes threes until just the remainder is left, then ones. With 43 before and a bonus of 8,
  // four landings show 46, 49, 50 and 51.
  shownCoins_ += rest > coinBonus_ % 3 ? 3 : 1;
  if (Coin) Coin->text = std::to_string(shownCoins_);
}

void Settlement::ShowSong(const std::string& id) {
  MusicInfo* info = find_song(id);
  if (!info) {
    spdlog::warn("results: song {} is not in the catalogue", id);
    // An unknown song still shows its id; singer, difficulty and cover stay as they were.
    if (musicName) musicName->text = id;
    return;
  }
  if (musicName) musicName->text = info->musicName;
  if (singerName) singerName->text = info->singerName;
  std::string level = info->ex_level;
  // SetDifficulty compares with lower-case words, so the level text is lowered first.
  std::transform(level.begin(), level.end(), level.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  SetDifficulty(level);
  auto* gm = GameManager::Instance();
  if (gm && gm->musicCenter && gm->musicCenter->CoverLoader_) {
    auto it = gm->musicCenter->covers.find(id);
    if (it != gm->musicCenter->covers.end()) {
      engine::NodeRef self = node().ref();
      gm->musicCenter->CoverLoader_->LoadTextureAsync(it->second, [this, self](const CoverTexture& tex) {
        // The cover may arrive after the screen is gone. The node reference is tested before this
        // is used.
        if (self.get()) SetCover(tex.sprite);
      });
    }
  }
}

void Settlement::SetCover(const engine::Sprite& cover) {
  if (Cover) Cover->sprite = cover;
  if (Disc) Disc->sprite = cover;
}

void Settlement::setNextClip(const engine::ClipPtr& clip) {
  // A load that delivers no clip leaves the current music and playingItem untouched.
  if (!clip) return;
  if (auto* sm = SoundManager::Instance()) sm->AudioPlay(clip, true);
  if (auto* gm = GameManager::Instance()) gm->playingItem = clip;
}

void Settlement::DownloadNextClipAgain() {
  auto* gm = GameManager::Instance();
  if (!gm || !gm->musicCenter || !gm->musicCenter->ClipLoader_) return;
  auto it = gm->musicCenter->clipInfos.find(nextid);
  // Without clip data for nextid there is nothing to load, and whatever is playing goes on.
  if (it == gm->musicCenter->clipInfos.end()) return;
  engine::NodeRef self = node().ref();
  gm->musicCenter->ClipLoader_->LoadClipAsync(it->second, [this, self](const engine::ClipPtr& clip) {
    if (self.get()) setNextClip(clip);
  });
}

void Settlement::SetDifficulty(const std::string& text) {
  const char* badge = nullptr;
  const char* key = nullptr;
  engine::Color color;
  if (text == "easy") badge = "15 结算界面/easy_and_hard", key = "Easy", color = easyColor;
  else if (text == "normal") badge = "15 结算界面/easy_and_hard", key = "Normal", color = normalColor;
  else if (text == "hard") badge = "15 结算界面/crazy_and_exp", key = "Hard", color = hardColor;
  else if (text == "crazy") badge = "15 结算界面/crazy_and_exp", key = "Crazy", color = crazyColor;
  // An unknown level text keeps the previous badge, colour and label.
  if (!badge) return;
  if (difficultyBg) difficultyBg->sprite = ResourceSprite(badge);
  if (difficultyText) {
    difficultyText->color = color;
    SetTextStr::Bind(*difficultyText, key);
  }
}

void Settlement::ApplyVerticalSafeArea() {
  auto& dev = engine::Device::get();
  const float H = static_cast<float>(dev.screen_height());
  if (H <= 0) return;
  const engine::ScreenRect safe = dev.safe_area();
  // Converts the strip above the safe area from pixels to layout units. With a screen height of
  // 2400, a safe area from 100 to 2300 and a reference height of 1920, it is 100 / 2400 * 1920 =
  // 80.
  topUnits = (H - (safe.y + safe.height)) / H * referenceHeight;
  if (topitems) {
    engine::Vec2 m = topitems->offset_max();
    // A negative offset lowers the top edge; the horizontal offset is kept.
    topitems->set_offset_max({m.x, -topUnits});
  }
}

void Settlement::PlayButton() {
  if (playNextOnButton)
    PlayNext();
  else
    PlayAgain();
}

void Settlement::Leave(const std::string& scene) {
  // The first call wins, so a second tap does not switch the banner or load a scene again.
  if (left_) return;
  left_ = true;
  PlayServices::Banner(false);
  if (engine::Engine::get().has_scene(scene))
    engine::Engine::get().load_scene(scene);
  else
    spdlog::warn("results: no scene named '{}'", scene);
}

void Settlement::PlayNext() {
  // Ignored while the sequence runs, as in the other two exits; the player cannot leave before the
  // coins are booked.
  if (if_played_animation) return;
  PlayServices::DoEventMultiple("UE", {"button", "开始游戏", "view_show", kWin});
  set_selected(nextid);
  Leave(NextSceneName());
}

void Settlement::PlayAgain() {
  if (if_played_animation) return;
  PlayServices::DoEventMultiple("UE", {"button", "重新挑战", "view_show", kFail});
  set_selected(musicId);
  Leave(NextSceneName());
}

void Settlement::ReturnToHall() {
  if (if_played_animation) return;
  PlayServices::DoEventMultiple("UE", {"button", "返回", "view_show", status});
  // The selection is not touched, so the song chosen by the offer step remains selected.
  Leave(kHallScene);
}

}  // namespace cadenza
