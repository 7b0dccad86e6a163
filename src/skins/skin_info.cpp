/*
 * Fills a skin record by building resource paths from the skin's text and variant number and
 * asking an asset source for the sprite at each. GetSkin without a source takes the override in
 * CurrentSkin, then the current content pack, then a source that finds nothing, so the record is
 * filled in each case. A missing picture does not stop the filling: it becomes a default-skin
 * picture, a default Sprite with a warning, or an empty optional. Filling also writes
 * CurrentSkin::path and calls onPerfectEffect, so it reaches beyond the record itself.
 */
#include "src/skins/skin_info.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/assets/image_info.hpp"

namespace cadenza {

std::string_view SkinNameText(SkinNameEnum skin) {
  for (auto& [m, t] : kSkinNameTexts)
    if (m == skin) return t;
  return {};
}

std::optional<SkinNameEnum> SkinNameFromText(std::string_view text) {
  for (auto& [m, t] : kSkinNameTexts)
    if (t == text) return m;
  return std::nullopt;
}

std::optional<engine::Sprite> PackSkinAssets::Sprite(std::string_view path) const {
  auto file = pack_->resource_file(path);
  if (!file) return std::nullopt;
  auto info = engine::image_info_file(*file);
  if (!info) {
    spdlog::warn("皮肤资源不是图片: {}", path);
    return std::nullopt;
  }
  return engine::Sprite::whole("res:" + std::string(path), static_cast<float>(info->width),
                               static_cast<float>(info->height));
}

namespace {
constexpr engine::Color rgba(int r, int g, int b, int a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

const SkinAssetSource* DefaultSource() {
  if (CurrentSkin::source) return CurrentSkin::source;
  if (engine::Assets::exists()) {
    static const engine::ContentPack* cached_pack = nullptr;
    static std::unique_ptr<PackSkinAssets> cached;
    const engine::ContentPack* pack = &engine::Assets::get().pack();
    // The adapter is rebuilt when the pack's address changes, which destroys the one handed out
    // before, so the returned pointer is for immediate use and not for keeping.
    if (pack != cached_pack) cached = std::make_unique<PackSkinAssets>(*pack), cached_pack = pack;
    return cached.get();
  }
  return nullptr;
}
}  // namespace

const std::array<std::array<engine::Color, 3>, 4> SkinInfo::colors{{
    {rgba(180, 180, 255, 255), rgba(255, 225, 225, 255), rgba(180, 255, 180, 255)},
    {rgba(255, 54, 182, 100), rgba(0, 255, 56, 100), rgba(165, 34, 254, 100)},
    {rgba(1, 195, 155, 255), rgba(224, 178, 135, 255), rgba(27, 130, 195, 255)},
    {rgba(236, 136, 52, 65), rgba(85, 100, 44, 220), rgba(145, 61, 132, 101)},
}};

SkinInfo& SkinInfo::GetSkin(SkinNameEnum skinName, int32_t index) {
  const SkinAssetSource* source = DefaultSource();
  if (!source) {
    spdlog::error("皮肤加载失败: 没有资源包");
    static const struct Empty final : SkinAssetSource {
      std::optional<engine::Sprite> Sprite(std::string_view) const override { return std::nullopt; }
    } empty;
    return GetSkin(skinName, index, empty);
  }
  return GetSkin(skinName, index, *source);
}

SkinInfo& SkinInfo::GetSkin(SkinNameEnum skinName, int32_t index, const SkinAssetSource& source) {
  // Both arguments are corrected before use because they index `colors` below: the enumeration
  // value picks the row and the variant minus 1 the column.
  if (SkinNameText(skinName).empty()) {
    spdlog::error("未知皮肤 {}, 使用默认皮肤", static_cast<int>(skinName));
    skinName = SkinNameEnum::默认皮肤;
  }
  if (index < 1 || index > 3) {
    spdlog::error("皮肤序号 {} 超出 1-3", index);
    index = std::clamp(index, 1, 3);
  }
  const std::string name(SkinNameText(skinName));
  auto load = [&](const std::string& p) { return source.Sprite(p); };
  auto must = [&](const std::string& p) {
    auto s = load(p);
    if (!s) spdlog::warn("皮肤资源缺失: {}", p);
    return s.value_or(engine::Sprite{});
  };

  // Identity and tint.
  SkinName = skinName;
  skinIndex = index - 1;
  // `path` grows in stages and CurrentSkin::path keeps only this first one. For 羽音 at variant 2 it
  // is 皮肤/羽音/ here, then 皮肤/羽音/2/, and ends as 皮肤/羽音/2/长方块/.
  path = "皮肤/" + name + "/";
  color = colors[static_cast<std::size_t>(skinName)][static_cast<std::size_t>(index - 1)];
  CurrentSkin::path = path;

  // Skin level.
  StartSprite = must(path + "初始按钮");
  if (auto e = load(path + "perfect特效")) {
    perfectEffect = *e;
  } else {
    perfectEffect = must("皮肤/默认皮肤/perfect特效");
  }
  if (CurrentSkin::onPerfectEffect) CurrentSkin::onPerfectEffect(perfectEffect);
  // Assigned even when nothing is found, which clears the effect left by a skin filled into this
  // record earlier. A picture at variant level replaces it further down.
  PressEffectPrefab = load(path + "长按特效");

  // Variant level.
  path += std::to_string(index) + "/";
  Bg = must(path + "背景");
  // 青蛙王子 shows the popups of the default skin's variant 1, whichever variant of its own is asked
  // for.
  const std::string popups = skinName == SkinNameEnum::青蛙王子 ? "皮肤/默认皮肤/1/" : path;
  great = must(popups + "great弹窗");
  miss = must(popups + "miss弹窗");
  perfect = must(popups + "perfect弹窗");
  if (auto line = load(path + "判定线")) {
    decisionLine = *line;
    ifDecisionLine = true;
  } else {
    decisionLine = must("皮肤/默认皮肤/1/判定线");
    ifDecisionLine = false;
  }

  // Short tiles: one sprite, or the numbered series up to the first gap.
  lightPrefab.clear();
  if (auto single = load(path + "短方块")) {
    lightPrefab.push_back(*single);
  } else {
    // With 短方块1, 短方块2 and 短方块4 present and no plain 短方块, two sprites are loaded, because the count
    // ends at the missing 3.
    for (int n = 1;; ++n) {
      auto s = load(path + "短方块" + std::to_string(n));
      if (!s) break;
      lightPrefab.push_back(*s);
    }
  }
  if (lightPrefab.empty()) spdlog::warn("皮肤没有短方块: {}", path);

  // Variant effects.
  if (auto e = load(path + "长按特效")) PressEffectPrefab = *e;
  BgEffectPrefab = load(path + "特效");

  // Long tiles.
  path += "长方块/";
  if (auto held = load(path + "点击效果图案")) {
    longPrefabPress = *held;
    ifPressImg = true;
  } else {
    longPrefabPress = {};
    ifPressImg = false;
  }
  longPrefab = {must(path + "长方块"), must(path + "线"), must(path + "点"), must(path + "点击效果")};
  return *this;
}

}  // namespace cadenza
