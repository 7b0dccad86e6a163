// The skin record and its asset scheme (on the shipped pack and on small fixtures), the per-skin
// particle table, and the background variants.
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/content_pack.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/change_color.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/particle_effect.hpp"
#include "src/skins/skin_info.hpp"
#include "tiles_fixture.hpp"

using namespace cadenza;

namespace {

// A source holding exactly the listed paths.
struct FixtureSource final : SkinAssetSource {
  std::set<std::string> paths;
  // The texture name repeats the requested path, which lets a test read from a filled record which
  // file was chosen. A path not listed gives nullopt, and that is what sends GetSkin to its
  // fallbacks.
  std::optional<engine::Sprite> Sprite(std::string_view path) const override {
    if (!paths.count(std::string(path))) return std::nullopt;
    return engine::Sprite::whole("res:" + std::string(path), 10, 10);
  }
};

const engine::ContentPack& Pack() {
  // The pack is opened on first use and then shared by later calls, so the reference stays valid
  // for sources that keep it.
  static engine::ContentPack pack(std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack");
  return pack;
}

TEST(SkinName, MemberTextsRoundTrip) {
  for (auto& [member, text] : kSkinNameTexts) {
    EXPECT_EQ(SkinNameText(member), text);
    EXPECT_EQ(SkinNameFromText(text), member);
  }
  // A value outside the enum gives an empty text, and a text has to match in full: the first half
  // of 默认皮肤 is not accepted.
  EXPECT_EQ(SkinNameText(static_cast<SkinNameEnum>(9)), "");
  EXPECT_FALSE(SkinNameFromText("默认").has_value());
}

// Every skin at every variant from the shipped pack.
TEST(GetSkin, ShippedPackFollowsTheSchemeForEverySkinAndVariant) {
  PackSkinAssets source(Pack());
  struct Expect {
    SkinNameEnum skin;
    std::size_t shortTiles;
    bool bgEffect;
    // One skin borrows its rating popups: 青蛙王子 uses those of 默认皮肤 variant 1 at all three of its
    // variants, while its background and tiles still come from its own folders.
    const char* popupFolder;  // "" = the variant's own
  } rows[] = {{SkinNameEnum::默认皮肤, 1, false, ""},
              {SkinNameEnum::电玩城, 3, true, ""},
              {SkinNameEnum::青蛙王子, 1, false, "皮肤/默认皮肤/1/"},
              {SkinNameEnum::羽音, 3, true, ""}};
  for (const Expect& e : rows) {
    for (int v = 1; v <= 3; ++v) {
      SkinInfo rec;
      rec.GetSkin(e.skin, v, source);
      const std::string name(SkinNameText(e.skin));
      const std::string V = "res:皮肤/" + name + "/" + std::to_string(v) + "/";
      const std::string where = name + " " + std::to_string(v);
      // Variants count from 1 in folder names and arguments but from 0 in `skinIndex`.
      EXPECT_EQ(rec.skinIndex, v - 1) << where;
      EXPECT_EQ(rec.path, "皮肤/" + name + "/" + std::to_string(v) + "/长方块/") << where;
      // GetSkin also writes the shared CurrentSkin::path, so filling a record changes the current
      // skin's folder for the whole program, not just for this record.
      EXPECT_EQ(CurrentSkin::path, "皮肤/" + name + "/") << where;
      EXPECT_EQ(rec.StartSprite.texture, "res:皮肤/" + name + "/初始按钮") << where;
      EXPECT_EQ(rec.perfectEffect.texture, "res:皮肤/" + name + "/perfect特效") << where;
      EXPECT_EQ(rec.Bg.texture, V + "背景") << where;
      const std::string pop = *e.popupFolder ? std::string("res:") + e.popupFolder : V;
      EXPECT_EQ(rec.great.texture, pop + "great弹窗") << where;
      EXPECT_EQ(rec.miss.texture, pop + "miss弹窗") << where;
      EXPECT_EQ(rec.perfect.texture, pop + "perfect弹窗") << where;
      EXPECT_TRUE(rec.ifDecisionLine) << where;
      EXPECT_EQ(rec.decisionLine.texture, V + "判定线") << where;
      ASSERT_EQ(rec.lightPrefab.size(), e.shortTiles) << where;
      // A skin has either one short tile named 短方块 or a numbered series starting at 短方块1, so index
      // 2 of the list belongs to number 3.
      if (e.shortTiles == 1) {
        EXPECT_EQ(rec.lightPrefab[0].texture, V + "短方块") << where;
      } else {
        EXPECT_EQ(rec.lightPrefab[2].texture, V + "短方块3") << where;
      }
      EXPECT_EQ(rec.BgEffectPrefab.has_value(), e.bgEffect) << where;
      ASSERT_TRUE(rec.PressEffectPrefab.has_value()) << where;
      EXPECT_EQ(rec.PressEffectPrefab->texture, V + "长按特效") << "the variant's replaces the skin's; " << where;
      EXPECT_TRUE(rec.ifPressImg) << where;
      EXPECT_EQ(rec.longPrefabPress.texture, V + "长方块/点击效果图案") << where;
      ASSERT_EQ(rec.longPrefab.size(), 4u) << where;
      EXPECT_EQ(rec.longPrefab[0].texture, V + "长方块/长方块") << where;
      EXPECT_EQ(rec.longPrefab[1].texture, V + "长方块/线") << where;
      EXPECT_EQ(rec.longPrefab[2].texture, V + "长方块/点") << "whole path, not 点击效果; " << where;
      EXPECT_EQ(rec.longPrefab[3].texture, V + "长方块/点击效果") << where;
      EXPECT_GT(rec.Bg.native_size.x, 0) << "size read from the PNG; " << where;
    }
  }
}

TEST(GetSkin, MissingAssetsTakeTheirFallbacks) {
  FixtureSource src;
  const std::string S = "皮肤/电玩城/", V = S + "2/";
  src.paths = {S + "初始按钮", V + "背景", V + "great弹窗", V + "miss弹窗", V + "perfect弹窗",
               V + "短方块1", V + "短方块2", V + "短方块3", V + "短方块5",  // 4 missing: series stops at 3
               S + "长按特效", V + "长方块/长方块", V + "长方块/线", V + "长方块/点", V + "长方块/点击效果",
               "皮肤/默认皮肤/perfect特效", "皮肤/默认皮肤/1/判定线"};
  SkinInfo rec;
  rec.GetSkin(SkinNameEnum::电玩城, 2, src);
  EXPECT_EQ(rec.perfectEffect.texture, "res:皮肤/默认皮肤/perfect特效");
  EXPECT_EQ(rec.decisionLine.texture, "res:皮肤/默认皮肤/1/判定线");
  // The flag tells whether the variant has its own decision line. It stays false here although
  // `decisionLine` was filled from the default skin, so it cannot be used to ask whether there is
  // a sprite to draw.
  EXPECT_FALSE(rec.ifDecisionLine);
  ASSERT_EQ(rec.lightPrefab.size(), 3u);
  ASSERT_TRUE(rec.PressEffectPrefab.has_value());
  EXPECT_EQ(rec.PressEffectPrefab->texture, "res:" + S + "长按特效") << "no variant effect: the skin's stays";
  EXPECT_FALSE(rec.BgEffectPrefab.has_value());
  // The press picture has no fallback: when it is missing, the flag is false and the sprite stays
  // empty.
  EXPECT_FALSE(rec.ifPressImg);
  EXPECT_TRUE(rec.longPrefabPress.empty());
  // A single sprite wins over a series.
  src.paths.insert(V + "短方块");
  rec.GetSkin(SkinNameEnum::电玩城, 2, src);
  ASSERT_EQ(rec.lightPrefab.size(), 1u) << "filling again starts from an empty list";
  EXPECT_EQ(rec.lightPrefab[0].texture, "res:" + V + "短方块");
}

TEST(GetSkin, TintTableAndVariantRange) {
  // An empty source shows that the tint comes from a table and needs no assets.
  FixtureSource none;
  SkinInfo rec;
  rec.GetSkin(SkinNameEnum::电玩城, 3, none);
  EXPECT_FLOAT_EQ(rec.color.r, 165 / 255.0f);
  EXPECT_FLOAT_EQ(rec.color.g, 34 / 255.0f);
  EXPECT_FLOAT_EQ(rec.color.a, 100 / 255.0f);
  // Variant 7 is clamped to 3, which is index 2, and the tint follows the clamped variant.
  rec.GetSkin(SkinNameEnum::羽音, 7, none);
  EXPECT_EQ(rec.skinIndex, 2) << "out-of-range variants are clamped";
  EXPECT_FLOAT_EQ(rec.color.a, 101 / 255.0f);
}

TEST(GetSkin, FilledPerfectEffectBecomesTheJudgementEffect) {
  FixtureSource src;
  src.paths = {"皮肤/羽音/perfect特效"};
  std::string seen;
  CurrentSkin::onPerfectEffect = [&](const engine::Sprite& s) { seen = s.texture; };
  SkinInfo rec;
  rec.GetSkin(SkinNameEnum::羽音, 1, src);
  // The callback is static and captures the local `seen` by reference. Left in place, it would
  // write to a dead string the next time a test fills a skin.
  CurrentSkin::onPerfectEffect = nullptr;
  EXPECT_EQ(seen, "res:皮肤/羽音/perfect特效");
}

TEST(HtmlColor, ParsesSixAndEightDigitTexts) {
  // The digits are read as red, green, blue and alpha: 2D is 45 and C8 is 200. With six digits the
  // alpha is taken as fully opaque, and lower-case digits are accepted.
  auto c = ParseHtmlColor("#FF2D00C8");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->g, 45 / 255.0f);
  EXPECT_FLOAT_EQ(c->a, 200 / 255.0f);
  auto d = ParseHtmlColor("#9736ff");
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->b, 1.0f);
  EXPECT_FLOAT_EQ(d->a, 1.0f);
  for (const char* bad : {"", "#", "FF2D00", "#FF2D0", "#GG0000", "#FF2D00C8FF"})
    EXPECT_FALSE(ParseHtmlColor(bad)) << bad;
}

struct Particles : cadenza::test::TilesFixture {
  MusicParticleManager* mpm = nullptr;
  engine::Image* line = nullptr;
  engine::Text* comboText = nullptr;
  ParticleEffect *normal = nullptr, *sp = nullptr;
  void SetUp() override {
    TilesFixture::SetUp();
    engine::Node& n = eng->scene().create("musicParticleManager");
    mpm = &n.add_component<MusicParticleManager>();
    line = &n.add_child("decisionLine").add_component<engine::Image>();
    comboText = &n.add_child("ComboText").add_component<engine::Text>();
    normal = &n.add_child("normal").add_component<ParticleEffect>();
    sp = &n.add_child("sp").add_component<ParticleEffect>();
    mpm->decisionLineImage = line;
    mpm->comboText = comboText;
    mpm->normalParticle = normal;
    mpm->spParticle = sp;
    mpm->Left = &n.add_child("Left").add_component<engine::Image>();
  }
};

TEST_F(Particles, SkinTableSetsLineParticlesAndFont) {
  struct Expect {
    SkinNameEnum skin;
    float rest, flash;
    bool sp;
    const char* font;
    // Where `rest` equals `flash`, as in the first row, the line has the same height at both ends
    // of the flash.
    bool outline;
  } rows[] = {{SkinNameEnum::默认皮肤, 4, 4, false, "Font/cangeryumo", false},
              {SkinNameEnum::电玩城, 4, 36, false, "Font/EleSkinText", true},
              {SkinNameEnum::青蛙王子, 4, 36, false, "Font/cangeryumo", false},
              {SkinNameEnum::羽音, 15, 35, true, "Font/cangeryumo", false}};
  // The rows share one manager, so each skin has to overwrite what the previous one set. The
  // outline given by 电玩城, for example, must be gone again for 青蛙王子.
  for (const Expect& e : rows) {
    const std::string where(SkinNameText(e.skin));
    mpm->SetParticleColor(e.skin);
    EXPECT_FLOAT_EQ(line->rect_transform().size_delta().y, e.rest) << where;
    EXPECT_FLOAT_EQ(pc->LineMinValue, e.rest) << where;
    EXPECT_FLOAT_EQ(pc->LineMaxValue, e.flash) << where;
    EXPECT_EQ(pc->lineEffect1, e.sp ? sp : normal) << where;
    EXPECT_EQ(comboText->font, e.font) << where;
    EXPECT_EQ(comboText->outline_width > 0, e.outline) << where;
  }
}

TEST_F(Particles, SideColourOfEachVariant) {
  mpm->SetParticleColor(SkinNameEnum::电玩城);
  mpm->SetSideColor(3);
  EXPECT_EQ(mpm->index, 2);
  EXPECT_FLOAT_EQ(mpm->Left->color.r, 0xA7 / 255.0f);
  EXPECT_FLOAT_EQ(mpm->Left->color.b, 1.0f);
  EXPECT_FLOAT_EQ(mpm->Left->color.a, 0.0f) << "side lights rest invisible";
  EXPECT_FLOAT_EQ(pc->AlphaMaxValue, 0.74f);
  mpm->SetSideColor(1);
  EXPECT_FLOAT_EQ(pc->AlphaMaxValue, 0.5f);
  EXPECT_EQ(mpm->maxAlphaValue[0], 114);
  // The last valid call was variant 1, so the index is 0 beforehand and has to stay there. Without
  // the range check, 4 would give index 3, beyond the three variants.
  mpm->SetSideColor(4);
  EXPECT_EQ(mpm->index, 0) << "an unknown variant changes nothing";
}

TEST_F(Particles, ComboParticleColoursByThreshold) {
  auto& up = eng->scene().create("up").add_component<ParticleEffect>();
  auto& side = eng->scene().create("side").add_component<ParticleEffect>();
  mpm->upParticle = &up;
  mpm->side1Particle = &side;
  struct Case {
    // The bounds belong to the lower step: 60 still has the first pair of colours and 61 the
    // second, then 90 and 91 likewise. The side particles get the same minimum and maximum, which
    // leaves no random mix between two colours.
    int combo;
    const char* a;
    const char* s;
  } cases[] = {{31, "#00F0FF", "#FFF164"}, {60, "#00F0FF", "#FFF164"}, {61, "#FFFF50", "#FF40D9"},
               {90, "#FFFF50", "#FF40D9"}, {91, "#FFA100", "#FF9C12"}};
  for (const Case& k : cases) {
    mpm->SetComboParticleColor(k.combo);
    EXPECT_EQ(up.startColorMin, *ParseHtmlColor(k.a)) << k.combo;
    EXPECT_EQ(side.startColorMin, *ParseHtmlColor(k.s)) << k.combo;
    EXPECT_EQ(side.startColorMax, *ParseHtmlColor(k.s)) << k.combo;
  }
}

TEST_F(Particles, YuyinLineRestsAtFifteenAndFlashesToThirtyFiveOnPerfects) {
  UseTweens();
  mpm->SetParticleColor(SkinNameEnum::羽音);
  pc->decisionLineImage = line;
  pc->ifPerfectLine = true;
  Frames(1);
  pc->addPoint(10, "perfect");
  // 13 frames are 0.203 s, just past the peak, which is why the check allows 0.8 units. The 14
  // that follow bring it to 0.42 s, when the line is back at rest.
  Frames(13);  // 0.2 s: at the top of the flash
  EXPECT_NEAR(line->rect_transform().size_delta().y, 35, 0.8);
  Frames(14);  // there and back
  EXPECT_FLOAT_EQ(line->rect_transform().size_delta().y, 15);
  // The skin chose `sp` as the line's effect in SetParticleColor, so the perfect plays that one
  // and not `normal`.
  EXPECT_EQ(sp->playCount(), 1);
}

// Backgrounds "bg1".."bg3" under the changer; a skin source with nothing in it.
struct Backgrounds : cadenza::test::TilesFixture {
  ChangeColor* cc = nullptr;
  FixtureSource none;
  void SetUp() override {
    TilesFixture::SetUp();
    // The source must be in place before the changer starts in the first frame. It is a static
    // pointer to a member of this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    CurrentSkin::source = &none;
    engine::Node& n = eng->scene().create("changeColor");
    for (const char* name : {"bg1", "bg2", "bg3"}) n.add_child(name).add_component<engine::Image>();
    // Added after its children, so that the three backgrounds exist when it starts and collects
    // them.
    cc = &n.add_component<ChangeColor>();
    Frames(1);  // start: backgrounds pooled, bg1 shown
  }
  void TearDown() override {
    CurrentSkin::source = nullptr;
    TilesFixture::TearDown();
  }
  std::string Current() const { return cc->nowactive ? cc->nowactive->name() : "none"; }
};

TEST_F(Backgrounds, ColourChangeTapsCycleTheVariantsAndIgnoreTapsDuringAChange) {
  UseTweens();
  EXPECT_EQ(Current(), "bg1");
  EXPECT_EQ(cc->images.size(), 3u);
  std::vector<std::string> seen;
  for (int tap = 0; tap < 4; ++tap) {
    cc->ChangeBG();
    Frames(32);  // 0.5 s
    cc->ChangeBG();  // ignored: the change runs for 1 s
    // 32 + 34 frames are 1.03 s, just over the length of one change. Had the tap halfway been
    // queued or had it restarted the change, the names seen below would differ.
    Frames(34);
    seen.push_back(Current());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"bg2", "bg3", "bg1", "bg2"}));
  EXPECT_EQ(CurrentSkin::skinIndex, 1);
  EXPECT_EQ(cc->nowindex, 1);
  // True means that a new change may start, not that one is running.
  EXPECT_TRUE(cc->ifchange);
}

TEST_F(Backgrounds, ChangeRedressesTheTilesInTheField) {
  SkinInfo v2;
  // The order is fixed: body, line, head, fill, the same as GetSkin uses. Swapping two entries
  // would dress the wrong parts of the long tile.
  v2.longPrefab = {engine::Sprite::whole("res:body2", 1, 1), engine::Sprite::whole("res:line2", 1, 1),
                   engine::Sprite::whole("res:head2", 1, 1), engine::Sprite::whole("res:fill2", 1, 1)};
  v2.lightPrefab = {engine::Sprite::whole("res:short2", 1, 1)};
  v2.PressEffectPrefab = engine::Sprite::whole("res:press2", 1, 1);
  v2.color = {0, 1, 0, 1};
  // The fixture's source is empty, so the loaded records have no sprites; variant 2 is replaced by
  // hand to give Change something to apply.
  cc->images[1] = v2;
  engine::Node& longTile = BuildLongSlider(*fieldNode, kLane, 2000);
  engine::Node& shortTile = BuildLightSlider(*fieldNode, kLane);
  shortTile.set_active(false);  // pooled tiles are re-dressed too
  cc->index = 1;
  cc->Change();
  EXPECT_EQ(longTile.get_component<engine::Image>()->sprite.texture, "res:body2");
  EXPECT_EQ(longTile.find("point")->get_component<engine::Image>()->sprite.texture, "res:head2");
  ASSERT_NE(longTile.find("Effect1"), nullptr);
  EXPECT_EQ(longTile.find("Effect1")->get_component<engine::Image>()->sprite.texture, "res:press2");
  EXPECT_EQ(shortTile.get_component<engine::Image>()->sprite.texture, "res:short2");
  // The variant's tint goes to the short tile's first child, not to the tile's own image.
  EXPECT_EQ(shortTile.child(0)->get_component<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
}

}  // namespace
