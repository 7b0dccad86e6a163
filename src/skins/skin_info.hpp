#pragma once
// Skins: the four tile skins and the record of one skin at one of its three colour variants,
// filled from the built-in resources under "皮肤/" by a fixed folder scheme.
//
//   S = "皮肤/" + member name + "/", V = S + variant + "/", L = V + "长方块/"
//
// Effects ("perfect特效", "长按特效", "特效") are pictures in the pack, so the record holds them
// as sprites; the play screen puts them on image nodes. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/geometry.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class ContentPack;
}

namespace cadenza {

enum class SkinNameEnum : int {
  默认皮肤 = 0,
  电玩城 = 1,
  青蛙王子 = 2,
  羽音 = 3,
};

// The one table of members and their texts (persisted under "SkinName", used as folder names).
inline constexpr std::array<std::pair<SkinNameEnum, std::string_view>, 4> kSkinNameTexts{{
    {SkinNameEnum::默认皮肤, "默认皮肤"},
    {SkinNameEnum::电玩城, "电玩城"},
    {SkinNameEnum::青蛙王子, "青蛙王子"},
    {SkinNameEnum::羽音, "羽音"},
}};

// The member's text; empty for a value outside the enumeration.
std::string_view SkinNameText(SkinNameEnum skin);
std::optional<SkinNameEnum> SkinNameFromText(std::string_view text);

// Where skin pictures come from. Lookups are by whole path (without extension): "…/短方块" must
// not find "…/短方块1", nor "…/长方块/点" find "…/长方块/点击效果".
class SkinAssetSource {
 public:
  virtual ~SkinAssetSource() = default;
  virtual std::optional<engine::Sprite> Sprite(std::string_view path) const = 0;
};

// The built-in resources of a content pack (texture keys "res:<path>", native size from the
// PNG header).
class PackSkinAssets final : public SkinAssetSource {
 public:
  explicit PackSkinAssets(const engine::ContentPack& pack) : pack_(&pack) {}
  std::optional<engine::Sprite> Sprite(std::string_view path) const override;

 private:
  const engine::ContentPack* pack_;
};

struct SkinInfo {
  SkinNameEnum SkinName = SkinNameEnum::默认皮肤;
  int32_t skinIndex = 0;  // variant − 1
  engine::Sprite StartSprite;
  engine::Sprite Bg;
  engine::Sprite great, miss, perfect;
  engine::Sprite decisionLine;
  std::vector<engine::Sprite> lightPrefab;  // short tiles; one picked at random per tile
  std::vector<engine::Sprite> longPrefab;   // body, line, point, press effect
  engine::Sprite longPrefabPress;
  std::optional<engine::Sprite> BgEffectPrefab;
  std::optional<engine::Sprite> PressEffectPrefab;
  bool ifPressImg = false;
  bool ifDecisionLine = false;
  engine::Sprite perfectEffect;
  bool ifLock = true;
  std::string path;
  engine::Color color;

  // Tint tables in SkinNameEnum order, variants 1 to 3 (8-bit RGBA over 255).
  static const std::array<std::array<engine::Color, 3>, 4> colors;

  // Fills this record for `skinName` at variant `index` (1 to 3; others are clamped, with a log
  // line) and returns it. Uses `source`, or else the current pack's built-in resources.
  SkinInfo& GetSkin(SkinNameEnum skinName, int32_t index);
  SkinInfo& GetSkin(SkinNameEnum skinName, int32_t index, const SkinAssetSource& source);
};

// The player's skin state that the play screen and the skin record share (the player center
// owns the persisted choice; these are the live values it hands to play).
struct CurrentSkin {
  static inline SkinNameEnum SkinName = SkinNameEnum::默认皮肤;
  static inline SkinInfo Skin;          // current record (variant in use)
  static inline int32_t skinIndex = 0;  // variant in use, 0-based
  static inline std::string path;       // asset folder of the last record filled
  // Called with the perfect effect of each record filled (the play screen's judgement effect).
  static inline std::function<void(const engine::Sprite&)> onPerfectEffect;
  // Overrides where GetSkin without a source reads (tests, tools); null = the current pack.
  static inline const SkinAssetSource* source = nullptr;
};

}  // namespace cadenza
