#pragma once
// Settlement: the results screen (scene "Settlement"), shown after every song. When it starts it
// books the song (best score, player totals, period files, stars, songs today) in one store
// transaction, so a process killed mid-booking keeps either all of it or none; picks the song to
// offer; starts its preview; and runs the results sequence once (stars, counted score and
// ratings, the award step, the coin count-up). Its buttons are locked from the interstitial
// continuation until the award step ends.
//
// The finished song's figures come from PointCount's Last… fields and from FinishedSong, which
// the play screen's end hook fills (the controller itself is gone by the time this screen runs).
// Elements are set by the scene builder (settlement_scene.hpp); any may be null.
// Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Image;
class Node;
class Text;
class RectTransform;
}  // namespace engine

namespace cadenza {

class AwardManager;
class RatingPopup;
class TimingPanel;
class Sliders;

// What the results screen needs of the play screen that just closed.
struct FinishedSong {
  bool valid = false;
  std::string musicId;
  bool if_success = false;
  std::string nextsong;
  float level_time = 0.0f;
  engine::ClipPtr level_use_clip;
  engine::ClipPtr nextClip;  // the prefetched clip of nextsong, if any
  int32_t starcount = 0;

  static FinishedSong last;
  // Copies the controller's figures into `last` (the play screen's end hook calls it).
  static void Capture(const Sliders& sliders);
};
inline FinishedSong FinishedSong::last{};

// What one results screen booked, for tools (the headless runner prints it).
struct SettlementOutcome {
  std::string song;
  bool passed = false;
  int32_t score = 0;  // after the ceiling
  int32_t best = 0;   // the song's best after booking
  int32_t stars = 0;  // earned in this song
  int32_t coins_total = 0;
  int32_t star_total = 0;
  std::string next;
};

class Settlement : public engine::Component {
 public:
  static inline Settlement* Instance = nullptr;
  static constexpr const char* kScene = "Settlement";
  static constexpr const char* kNextScene = "LoadingGame";
  static constexpr const char* kHallScene = "MusicHall";

  std::string musicId;
  std::string nextid;
  std::string status;  // "胜利" or "失败"

  // Elements.
  engine::Text* Points = nullptr;
  engine::Text* PerfectCount = nullptr;
  engine::Text* GreatCount = nullptr;
  std::array<engine::Image*, 3> Stars{};
  engine::Sprite sprite;  // earned star
  std::array<engine::Node*, 3> starParticles{};
  engine::Node* AllCombo = nullptr;
  engine::Image* RecordImg = nullptr;
  engine::Text* RecordText = nullptr;
  engine::Text* Coin = nullptr;
  engine::Text* Star = nullptr;
  engine::Text* CoinText = nullptr;
  engine::Node* coinPrefab = nullptr;
  engine::Node* FewCoin = nullptr;
  engine::Image* Cover = nullptr;
  engine::Image* Disc = nullptr;
  engine::Text* musicName = nullptr;   // the offered song's
  engine::Text* singerName = nullptr;
  engine::Text* playedName = nullptr;  // the song just played
  engine::Text* playedSinger = nullptr;
  TimingPanel* timing = nullptr;       // counts, accuracy, max combo and the hit-error graph
  engine::Image* difficultyBg = nullptr;
  engine::Text* difficultyText = nullptr;
  engine::Image* nextBtn = nullptr;
  engine::Node* NextImage = nullptr;
  engine::Node* effect = nullptr;
  AwardManager* awardManager = nullptr;
  RatingPopup* ratingPopup = nullptr;
  engine::RectTransform* topitems = nullptr;
  float referenceHeight = 2340.0f;  // the screen scaler's reference height
  float topUnits = 0.0f, bottomUnits = 0.0f;

  engine::Color easyColor{0.004f, 1.0f, 0.651f, 1.0f};
  engine::Color normalColor{0.0f, 0.906f, 1.0f, 1.0f};
  engine::Color hardColor{0.988f, 0.776f, 0.035f, 1.0f};
  engine::Color crazyColor{1.0f, 0.188f, 0.0f, 1.0f};

  bool if_played_animation = false;  // button lock

  // The play button runs PlayNext after a pass and PlayAgain after a fail.
  bool playNextOnButton = true;

  // Flow.
  void LoadSettlement();
  void AfterCheckReview();
  void AfterShowInters();
  void PlayButton();  // PlayNext or PlayAgain, as booked
  void PlayNext();
  void PlayAgain();
  void ReturnToHall();

  // Content of the offered song.
  void SetCover(const engine::Sprite& cover);
  void setNextClip(const engine::ClipPtr& clip);
  void DownloadNextClipAgain();
  void SetDifficulty(const std::string& text);
  void ApplyVerticalSafeArea();

  // Period files: the song's entry and the period total follow a better score; a missing entry
  // is written in any case. Independent of the screen: the answer may come after it closed.
  static void CompareWeekPoints(const std::string& text, const std::string& musicId, int32_t point);
  static void CompareMonthPoints(const std::string& text, const std::string& musicId, int32_t point);

  // Counting animations.
  static std::vector<int32_t> ShowPointsValues(int32_t target);
  void ShowPoints(engine::Text* label, int32_t target, bool richText);
  // Coin count-up (started by the award step).
  void ShowCoins();
  // Label increments of the count-up for t coins: t / 3 steps of 3, then t mod 3 steps of 1.
  static std::vector<int32_t> CoinSteps(int32_t t);

  // The results sequence has run to the end of the award step.
  bool SequenceDone() const { return sequenceDone_; }
  int32_t ShownCoins() const { return shownCoins_; }
  int32_t CoinsStillFlying() const { return coinsFlying_; }
  const SettlementOutcome& Outcome() const { return outcome_; }
  static inline SettlementOutcome lastOutcome;

  // Which scene the buttons leave for (the song loading screen, or the play screen directly
  // when the song loading screen is not registered).
  static std::string NextSceneName();

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  // The booking, in order (LoadSettlement).
  void CountSongOfTheDay();
  int32_t CapScore();               // the score after the song's ceiling
  int32_t BookBest(int32_t score);  // the best before this song
  void BookPeriodScores(int32_t score);
  void BookStars(const FinishedSong& song);
  void ReportLevelTime(const FinishedSong& song);
  void OfferNextSong(const FinishedSong& song);
  void OfferRetry(const FinishedSong& song);
  void ShowTotals(int32_t score, int32_t best);
  void ShowPlayedSong();
  void StartAwardStep();  // the award step, the interstitial continuation, the upload

  void ShowSong(const std::string& id);
  void FlyCoin(int index, int count);
  void StepCoinLabel();
  void Leave(const std::string& scene);
  int32_t earnedStars_ = 0;
  int32_t coinBonus_ = 0;   // t after the bonus
  int32_t coinsBefore_ = 0; // o
  int32_t shownCoins_ = 0;
  int32_t coinsFlying_ = 0;
  bool sequenceStarted_ = false;
  bool sequenceDone_ = false;
  bool left_ = false;
  SettlementOutcome outcome_;
};

}  // namespace cadenza
