#pragma once
// RankingUIItem: one leaderboard row view. Board rows (Init) show position or medal, flag,
// avatar, name and points; the player's rows (SelfInit) show the player's percentage instead of
// the position and are always highlighted. The player's card (a row whose node is named
// "PersonalInfoUnit") also edits the name, country and avatar; edits are stored, written into the
// shared player record and the board is rebuilt.
//
// Rows are recycled by the list: a cover that arrives for an entry the row no longer shows is
// dropped. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/geometry.hpp"
#include "src/hall/ui_component.hpp"
#include "src/leaderboard/ranking_info.hpp"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace cadenza {

class TextGradient;

class RankingUIItem : public UIComponent {
 public:
  static constexpr const char* kFlagFolder = "22排行-切图/国旗/";
  static constexpr const char* kFallbackFlag = "Aearth";
  static constexpr const char* kMedalFolder = "22排行-切图/前三/";
  static constexpr const char* kNoAvatar = "res:歌曲列表/DefaultCover";
  static constexpr const char* kCardName = "PersonalInfoUnit";

  // Scene parts.
  engine::Image* avatar = nullptr;
  engine::Image* country = nullptr;
  engine::Text* username = nullptr;
  engine::Text* score = nullptr;
  engine::Text* rankingText = nullptr;
  engine::Button* countryBtn = nullptr;
  engine::Button* avatarBtn = nullptr;
  engine::Button* userBtn = nullptr;
  engine::InputField* nameInput = nullptr;  // the card's name field
  engine::Image* top3 = nullptr;
  engine::Image* top3Effect = nullptr;
  std::vector<engine::NodeRef> vipElements;
  engine::NodeRef icon;
  engine::Image* forAvatar = nullptr;
  engine::Image* forCountry = nullptr;
  engine::Image* forUserName = nullptr;
  float animTime = 0.5f;   // seconds; the slide takes half of it
  float delayTime = 0.05f; // seconds per row counted
  float posx = 1620;       // where the slide starts
  engine::Color fstColor{1.0f, 0.85f, 0.25f, 0.45f};
  engine::Color sndColor{0.75f, 0.85f, 1.0f, 0.45f};
  engine::Color trdColor{1.0f, 0.6f, 0.3f, 0.45f};

  // Runtime.
  RankingInfo info;
  std::vector<engine::Color> colors;
  TextGradient* textGradient = nullptr;
  engine::Tween anima;
  const RankingInfo& Info() const { return info; }

  void Init(const RankingInfo& row);
  void SelfInit(const RankingInfo& row);
  void Play(std::int32_t anim_count);
  void OnOpenRender() override { Play(0); }

  // The card's edits: stored, copied into the shared record, board rebuilt.
  void EditName(engine::InputField& input);
  void EditCountry(const std::string& id);
  void EditAvatar(const std::string& id);

  // The flag picture key of a country ("res:22排行-切图/国旗/BR"), the world flag when there is none.
  static std::string FlagTexture(const std::string& countryKey);

 protected:
  void awake() override;

 private:
  void Prepare();
  void WireCard();
  void ClickCountry();
  void ClickAvatar();
  void ShowCommon(const RankingInfo& row);
  void ShowHighlight(bool on);
  void LoadAvatar(const std::string& head);
  void Rebuild();
  std::uint64_t avatarGen_ = 0;  // the avatar request that may still land
};

}  // namespace cadenza
