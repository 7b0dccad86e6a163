/*
 * Builds the node tree of the play screen in code and wires its components together. Small helpers
 * make anchored or stretched child nodes and give them images and texts; BuildMainGame uses them
 * from the backgrounds through to the hidden panels, keeping references to the parts as it goes.
 * The Sliders controller is added near the end and receives pointers to those parts, and the
 * start, return, skin and life buttons are connected to it after that. RegisterMainGame hands the
 * builder to the engine under the controller's scene name.
 */
#include "src/gameplay/main_game_scene.hpp"

#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/change_color.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/key_lanes.hpp"
#include "src/gameplay/pause_menu.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/play_geometry.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/play_skin.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/skins/skin_info.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/star_line.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Image;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;

// Layout values of this screen (layout units of the 1080 × 2340 canvas).
constexpr float kTopBarY = 2180.0f;       // score and star bar
constexpr float kStarBarWidth = 700.0f;
constexpr float kStarBarHeight = 18.0f;
// Fractions of the star bar's width, measured from its left end: on 700 units the stars stand at
// 210, 420 and 630.
constexpr float kStarFractions[3] = {0.3f, 0.6f, 0.9f};
constexpr float kLifeIcon = 64.0f;
constexpr float kButton = 150.0f;
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};

// Gives an empty sprite when no assets exist or the path is not found, so the scene can still be
// built without its pictures.
engine::Sprite res_sprite(std::string_view path) {
  if (!engine::Assets::exists()) return {};
  auto s = PackSkinAssets(engine::Assets::get().pack()).Sprite(path);
  return s ? *s : engine::Sprite{};
}

RectTransform& rt(Node& n) { return engine::rect_transform_of(n); }

// A child anchored at `anchor` of its parent, pivot `pivot`, at `pos` with `size`.
Node& place(Node& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  Node& n = parent.add_child(name);
  auto& r = rt(n);
  r.set_anchors(anchor, anchor);
  r.set_pivot(pivot);
  r.set_size(size);
  r.set_anchored_position(pos);
  return n;
}

// Anchors at opposite corners with a zero size delta make the child exactly as large as its
// parent, so no size has to be passed in.
Node& stretch(Node& parent, const char* name) {
  Node& n = parent.add_child(name);
  auto& r = rt(n);
  r.set_anchors({0, 0}, {1, 1});
  r.set_size_delta({0, 0});
  return n;
}

// Images made here ignore taps unless the caller passes true, which keeps decoration from covering
// the controls. BuildCoin adds the coin node's own image directly because that one has to take the
// tap.
Image& image(Node& n, engine::Sprite s = {}, Color c = Color::white(), bool taps = false) {
  auto& img = n.add_component<Image>(std::move(s));
  img.color = c;
  img.raycast_target = taps;
  return img;
}

engine::Text& text(Node& n, std::string s, int size, engine::TextAnchor a = engine::TextAnchor::MiddleCenter) {
  auto& t = n.add_component<engine::Text>(std::move(s));
  t.font_size = size;
  t.alignment = a;
  return t;
}

}  // namespace

// Makes one coin cell of the given lane size. The visible picture and the hidden "fly" copy share
// one sprite, at 0.6 and 0.4 of the cell's width; a cell 270 wide gets pictures of 162 and 108.
// Both children exist before CoinClickOn is added.
Node& BuildCoin(Node& parent, float sliderWidth, float sliderHeight) {
  Node& c = parent.add_child("Coin");
  auto& r = rt(c);
  r.set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
  r.set_size({sliderWidth, sliderHeight});
  const engine::Sprite coin = res_sprite("04游戏界面/金币");
  Node& pic = place(c, "pic", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {sliderWidth * 0.6f, sliderWidth * 0.6f});
  image(pic, coin);
  // The coin node's own image takes the tap (clear, the whole lane cell).
  c.add_component<Image>().color = Color{1, 1, 1, 0.0f};
  Node& fly = place(c, "fly", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {sliderWidth * 0.4f, sliderWidth * 0.4f});
  image(fly, coin);
  fly.set_active(false);
  c.add_component<CoinClickOn>();
  return c;
}

// Builds the whole screen and returns its controller. The order of the steps matters: components
// are wired as soon as the nodes they point to exist, and whatever needs the controller waits
// until the end. The pointers handed out refer to nodes of this scene, so removing or rebuilding
// one of those nodes means updating each field that holds it.
Sliders& BuildMainGame(engine::Scene& scene) {
  const engine::Rect area = engine::Canvas::default_root_rect();
  // Area and geometry are read once, here; the sizes below are fixed numbers computed from them,
  // apart from the stretched nodes, which take their parent's size.
  const PlayGeometry g = PlayGeometry::FromArea(area.width, area.height);

  Node& root = scene.create("Canvas");
  root.add_component<engine::Canvas>();
  // Two nodes differ only in the case of their name: "Canvas" carries the Canvas component, and
  // this stretched child "canvas" holds the screen's parts.
  Node& canvas = stretch(root, "canvas");

  // Backgrounds (the colour variants) and the lane separators.
  Node& changer = stretch(canvas, "ChangeColor");
  for (const char* name : {"bg1", "bg2", "bg3"}) {
    Node& bg = place(changer, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {area.width, area.height});
    image(bg, {}, Color{0.08f, 0.09f, 0.16f, 1.0f});
  }
  // Only the component is created at this point. Its field, templates, screen size and setSkin
  // callback are filled in at the end, once the tile field, the templates and the controller
  // exist.
  auto& changeColor = changer.add_component<ChangeColor>();
  Node& lines = stretch(canvas, "Lines");
  std::array<RectTransform*, 3> lineRts{};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "line" + std::to_string(i + 1) + "rt";
    // The three separators are all created at x = 0 and are not spread out here; their rects are
    // collected so that the controller gets them as s.lines.
    Node& l = place(lines, name.c_str(), {0, 0}, {0.5f, 0.0f}, {0, 0}, {3.0f, area.height});
    image(l, {}, Color{1, 1, 1, 0.12f});
    lineRts[static_cast<std::size_t>(i)] = &rt(l);
  }

  // Side lights and the climax glow.
  Node& particles = stretch(canvas, "MusicParticleManager");
  Node& left = place(particles, "Left", {0, 0.5f}, {0, 0.5f}, {0, 0}, {60, area.height});
  Node& right = place(particles, "Right", {1, 0.5f}, {1, 0.5f}, {0, 0}, {60, area.height});
  const engine::Sprite side = res_sprite("04游戏界面/侧光");
  // Both side lights start with alpha 0, so they are present but invisible until something raises
  // it.
  Image& leftImg = image(left, side, Color{1, 1, 1, 0});
  Image& rightImg = image(right, side, Color{1, 1, 1, 0});
  Node& climax = stretch(particles, "climaxEffect");
  auto& climaxGroup = climax.add_component<engine::CanvasGroup>();
  climaxGroup.alpha = 0.0f;
  // The glow stretches over the whole canvas, so it must let taps through to the controls and
  // tiles it covers.
  climaxGroup.blocks_raycasts = false;
  image(climax, {}, Color{1.0f, 0.9f, 0.5f, 0.08f});
  climax.set_active(false);
  // This component is wired in stages: the lights and the glow now, the two line images, the combo
  // text and the score counter further down as each of them is created.
  auto& mpm = particles.add_component<MusicParticleManager>();
  mpm.Left = &leftImg;
  mpm.Right = &rightImg;
  mpm.climaxEffect = &climaxGroup;

  // The decision line and the perfect line.
  Node& decision = place(canvas, "decisionLine", {0.5f, 0.0f}, {0.5f, 0.5f}, {0, g.decisionLineHeight}, {area.width, 8});
  Node& dimg = place(decision, "decisionLineImage", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {area.width, 4});
  Image& decisionImg = image(dimg, {}, Color{1, 1, 1, 0.9f});
  // A clear band 60 units high, centred on the decision line. Its image is shared: the particle
  // manager, the score counter and the controller all receive the same pointer, so a colour set
  // through one of them shows for the others too.
  Node& pline = place(decision, "perfectLine", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {area.width, 60});
  Image& perfectLineImg = image(pline, {}, Color{1, 1, 1, 0});
  mpm.decisionLineImage = &decisionImg;
  mpm.perfectLine = &perfectLineImg;

  // The tile field: anchored at the bottom centre, pivot at its bottom, so a tile's judgement
  // height is its local height plus the field's anchored height.
  Node& top = place(canvas, "top", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, g.decisionLineHeight}, {area.width, area.height});
  // The coin field waits above the screen.
  Node& coinField = place(canvas, "coin", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, area.height}, {area.width, area.height});

  // Top bar: lives, score, star bar, coin counter.
  Node& lifeParent = place(canvas, "lifeParent", {0, 1}, {0, 1}, {30, -40}, {400, kLifeIcon});
  const engine::Sprite lifeSprite = res_sprite("04游戏界面/生命");
  for (int i = 0; i < 3; ++i) {
    // A step of 64 * 1.1 = 70.4 units puts the icons at x = 0, 70.4 and 140.8. All three carry the
    // name "life", so a lookup by name cannot tell them apart.
    Node& icon = place(lifeParent, "life", {0, 0.5f}, {0, 0.5f}, {static_cast<float>(i) * kLifeIcon * 1.1f, 0},
                       {kLifeIcon, kLifeIcon});
    image(icon, lifeSprite);
  }
  Node& score = place(canvas, "PointCount", {0.5f, 0}, {0.5f, 0.5f}, {0, kTopBarY + 60}, {600, 110});
  engine::Text& scoreText = text(score, "0", 90);
  Node& bar = place(canvas, "starLine", {0.5f, 0}, {0.5f, 0.5f}, {0, kTopBarY - 30}, {kStarBarWidth, kStarBarHeight});
  image(bar, {}, Color{1, 1, 1, 0.2f});
  // The fill starts at width 0 with its pivot on the left edge, so raising the width makes it grow
  // to the right from the start of the bar.
  Node& barFill = place(bar, "line", {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, kStarBarHeight});
  image(barFill, {}, Color{1.0f, 0.85f, 0.3f, 1.0f});
  // Unlike the fill, the marker has its pivot in the middle, so its x is the point it marks on the
  // bar.
  Node& marker = place(bar, "movingpoint", {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {24, 24});
  image(marker, {}, Color::white());
  auto& starLine = bar.add_component<StarLine>();
  starLine.line = &rt(barFill);
  starLine.movingpoint = &rt(marker);
  starLine.selfRt = &rt(bar);
  const engine::Sprite starOff = res_sprite("04游戏界面/顶部星星-有色");
  RectTransform* starRts[3]{};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "star" + std::to_string(i + 1);
    // Centred pivots put the middle of each star, not its edge, at its fraction of the bar.
    Node& s = place(bar, name.c_str(), {0, 0.5f}, {0.5f, 0.5f}, {kStarFractions[i] * kStarBarWidth, 0}, {56, 56});
    // The grey tint darkens the coloured star picture; the same sprite is used untinted for the
    // completion banner.
    image(s, starOff, Color{0.4f, 0.4f, 0.4f, 1.0f});
    starRts[i] = &rt(s);
  }
  starLine.star1 = starRts[0];
  starLine.star2 = starRts[1];
  starLine.star3 = starRts[2];

  Node& coincount = place(canvas, "coincount", {0, 1}, {0.5f, 0.5f}, {g.sliderHeight, -140}, {260, 90});
  Node& coinIcon = place(coincount, "coinIconPosition", {0, 0.5f}, {0.5f, 0.5f}, {40, 0}, {72, 72});
  image(coinIcon, res_sprite("04游戏界面/金币"));
  Node& coinLabel = place(coincount, "coinText", {0, 0.5f}, {0, 0.5f}, {90, 0}, {170, 90});
  engine::Text& coinText = text(coinLabel, "0", 64, engine::TextAnchor::MiddleLeft);
  // The coin counter is complete but starts inactive; the controller gets both the node and the
  // icon's rect.
  coincount.set_active(false);

  // Rating display and the perfect effect.
  Node& rating = place(canvas, "EveluationObj", {0.5f, 0}, {0.5f, 0.5f}, {0, area.height * 0.62f}, {520, 200});
  Node& ratingImgNode = place(rating, "rating", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {420, 140});
  Image& ratingImg = image(ratingImgNode);
  Node& combo = place(rating, "ComboText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {400, 80});
  engine::Text& comboText = text(combo, "", 60);
  Node& perfectEffect = place(canvas, "PerfectEffect", {0.5f, 0}, {0.5f, 0.5f}, {0, area.height * 0.62f}, {600, 300});
  // The score counter is given this inner node, not the "PerfectEffect" wrapper around it. Its
  // image starts clear, so the active node shows nothing at first.
  Node& perfectSp = place(perfectEffect, "perfect特效", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
  image(perfectSp, {}, Color{1, 1, 1, 0});
  mpm.comboText = &comboText;

  // Added only after the rating, the combo text, the star bar and the line images, because it
  // needs pointers to all of them.
  auto& pointCount = score.add_component<PointCount>();
  pointCount.text = &scoreText;
  pointCount.evaluation = &rating;
  pointCount.evaluationImg = &ratingImg;
  pointCount.ComboText = &comboText;
  pointCount.coinText = &coinText;
  pointCount.perfectSpEffect = &perfectSp;
  pointCount.perfectLine = &perfectLineImg;
  pointCount.decisionLineImage = &decisionImg;
  pointCount.starLine = &starLine;
  pointCount.particles = &mpm;
  // The score counter and the particle manager point at each other, so this half of the link has
  // to wait until both exist.
  mpm.pointCount = &pointCount;

  // Song panel, return / skin / extra-life controls.
  Node& musicInfo = place(canvas, "musicInfo", {0.5f, 0}, {0.5f, 0.5f}, {0, area.height * 0.72f}, {900, 240});
  image(musicInfo, {}, kDim);
  Node& nameNode = place(musicInfo, "name", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {860, 90});
  engine::Text& nameText = text(nameNode, "", 64);
  Node& bestNode = place(musicInfo, "best", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -50}, {860, 70});
  engine::Text& bestText = text(bestNode, "", 48);
  Node& returnBtn = place(canvas, "returnBtn", {0, 1}, {0, 1}, {30, -130}, {kButton, kButton * 0.6f});
  // Passing true makes this image a tap target, which the button on the same node relies on. Its
  // handler is attached at the end, because it calls the controller.
  image(returnBtn, {}, kDim, true);
  text(place(returnBtn, "label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kButton, kButton * 0.6f}), "<", 60);
  auto& returnButton = returnBtn.add_component<engine::Button>();
  Node& addLife = place(canvas, "addLifeBtn", {1, 1}, {1, 1}, {-30, -130}, {kButton, kButton * 0.6f});
  image(addLife, lifeSprite, Color::white(), true);
  auto& addLifeButton = addLife.add_component<engine::Button>();
  Node& skinParent = place(canvas, "skinbtns", {0.5f, 0}, {0.5f, 0.5f}, {0, g.decisionLineHeight}, {area.width, 0.7f * g.sliderHeight});
  // The button sits one and a half tile widths left of the centre, on the height of the decision
  // line through its parent.
  Node& skinBtn = place(skinParent, "skinBtn", {0.5f, 0.5f}, {0.5f, 0.5f}, {-g.sliderWidth * 1.5f, 0}, {kButton, kButton});
  Image& skinImg = image(skinBtn, {}, Color::white(), true);
  auto& skinButton = skinBtn.add_component<engine::Button>();

  // Start control: its parent carries an image too; the controller lives on the control.
  Node& startParent = place(canvas, "StartParent", {0.5f, 0}, {0.5f, 0.5f}, {g.sliderWidth, g.decisionLineHeight + g.sliderHeight},
                            {g.sliderWidth, g.sliderHeight});
  // The parent's image is only for show and ignores taps; the stretched child in front of it
  // covers the same area and takes them.
  Image& startParentImg = image(startParent, {}, Color::white());
  Node& start = stretch(startParent, "Sliders");
  // Almost clear, yet it is the tap target of the start control. The alpha of 0.001 hides it
  // without making the image inactive.
  Image& startImg = image(start, {}, Color{1, 1, 1, 0.001f}, true);
  auto& startButton = start.add_component<engine::Button>();
  // The start node gathers several components: the button and PlayClick here, then the Sliders
  // controller and KeyLanes at the end of the function.
  start.add_component<PlayClick>();

  // First-run finger and countdowns.
  Node& finger = place(canvas, "FingerTransform", {0.5f, 0}, {0.5f, 0.5f}, {0, g.decisionLineHeight}, {160, 160});
  image(finger, res_sprite("04游戏界面/点击提示"));
  finger.set_active(false);
  Node& count1 = place(canvas, "CountDown1", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {300, 300});
  text(count1, "3", 200);
  count1.set_active(false);
  Node& count2 = place(canvas, "CountDown2", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {300, 300});
  count2.set_active(false);

  // Revive panel: a dim cover (it takes the taps), the marked tile's stand-in and its countdown.
  Node& misspanel = stretch(canvas, "misspanel");
  image(misspanel, {}, kDim, true);
  // Placed at the bottom left corner only provisionally: the controller holds this node as
  // revivePanelTile. It has the size of a normal tile.
  Node& reviveTile = place(misspanel, "Slider", {0, 0}, {0.5f, 0.5f}, {0, 0}, {g.sliderWidth, g.sliderHeight});
  // 40 units larger than the tile in both directions, so the countdown reaches 20 units past each
  // edge.
  Node& countDown = place(reviveTile, "CountDown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                          {g.sliderWidth + 40, g.sliderHeight + 40});
  image(countDown, {}, Color{1.0f, 0.3f, 0.3f, 0.5f});
  image(reviveTile, {}, Color{0.1f, 0.1f, 0.1f, 1.0f}, true);
  reviveTile.add_component<MissClickOn>();
  misspanel.set_active(false);

  // Song complete banner.
  Node& accomplished = place(canvas, "Accomplished", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 400});
  image(accomplished, starOff);
  // Hidden twice over, by a zero alpha and by being inactive: showing the banner takes both the
  // node's activation and a raised alpha.
  accomplished.add_component<engine::CanvasGroup>().alpha = 0.0f;
  accomplished.set_active(false);

  // First-run overlay (the guidance of the first-run Part dismisses it; a tap here does too).
  Node& overlay = stretch(canvas, "newPlayerPrefab");
  // While active, this full-size image catches the taps meant for the screen beneath it; the
  // handler attached below only deactivates the overlay.
  image(overlay, {}, Color{0, 0, 0, 0.45f}, true);
  Node& hint = place(overlay, "hint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 240});
  image(hint, res_sprite("04游戏界面/点击提示"));
  auto& overlayButton = overlay.add_component<engine::Button>();
  overlay.set_active(false);

  // Skin panel: a carousel of the skins over the play field (it takes every tap while open), a
  // use button that confirms and starts, a close button.
  Node& skinPanel = stretch(canvas, "SkinPanel");
  image(skinPanel, {}, Color{0, 0, 0, 0.35f}, true);
  Node& carousel = place(skinPanel, "Skin", {0.5f, 0}, {0.5f, 0.5f}, {0, area.height * 0.45f}, {area.width, 360});
  // Fully clear, but a tap target, so the strip receives input between and beside the skin buttons
  // as well.
  image(carousel, {}, Color{0, 0, 0, 0}, true);
  // Anchored at the carousel's centre: content x = -eledis * i centres element i.
  Node& skinContent = place(carousel, "Content", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {180.0f * 4, 300});
  // The carousel gets its content and panel now and its controller only after that is created. The
  // element, use and close handlers below already refer to this component, which must therefore
  // outlive them.
  auto& playSkin = carousel.add_component<PlaySkin>();
  playSkin.contentTransform = &rt(skinContent);
  playSkin.panel = &skinPanel;
  // The loop index doubles as the SkinNameEnum value and as the position in the strip. Element 2
  // stands at x = 360, so content moved to x = -360 centres it. With 180 per step and a width of
  // 160, neighbours are 20 units apart. The 4 here and in the content's width must change
  // together.
  for (int i = 0; i < 4; ++i) {
    const std::string member(SkinNameText(static_cast<SkinNameEnum>(i)));
    Node& el = place(skinContent, member.c_str(), {0.5f, 0.5f}, {0.5f, 0.5f}, {180.0f * static_cast<float>(i), 0}, {160, 300});
    Node& glow = stretch(el, "Highlight");
    image(glow, {}, Color{1, 0.9f, 0.5f, 0.35f});
    // The skin's name is also its folder in the asset path, so changing the text of a name changes
    // which picture is looked up; a failed lookup leaves the button without one.
    image(el, res_sprite("皮肤/" + member + "/初始按钮"), Color::white(), true);
    // The label gives up its taps so that they go to the element's own image and button.
    text(place(el, "Name", {0.5f, 0}, {0.5f, 1}, {0, -10}, {180, 50}), member, 30).raycast_target = false;
    // The index is captured by value, since the loop variable is gone by the time a tap arrives;
    // the component is captured by reference.
    el.add_component<engine::Button>().on_click.add([&playSkin, i] { playSkin.ClickOn(i); });
  }
  Node& useBtn = place(skinPanel, "Use", {0.5f, 0}, {0.5f, 0.5f}, {0, area.height * 0.45f - 300}, {360, 120});
  image(useBtn, {}, Color{0.35f, 0.8f, 0.6f, 1}, true);
  text(place(useBtn, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 120}), "Use", 52).raycast_target = false;
  useBtn.add_component<engine::Button>().on_click.add([&playSkin] { playSkin.Set(false); });
  Node& closeBtn = place(skinPanel, "Close", {1, 1}, {1, 1}, {-30, -130}, {kButton, kButton * 0.6f});
  image(closeBtn, {}, kDim, true);
  text(place(closeBtn, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kButton, kButton * 0.6f}), "X", 56).raycast_target = false;
  closeBtn.add_component<engine::Button>().on_click.add([&playSkin] { playSkin.ReturnGame(); });
  skinPanel.set_active(false);

  // Templates (never shown; tiles are built like them and given their looks).
  Node& templates = canvas.add_child("Templates");
  // This parent is made without place or stretch, so no anchors, pivot or size are set for it
  // here.
  rt(templates);
  Node& lightT = BuildLightSlider(templates, g.sliderWidth);
  // The long template is three tile heights tall.
  Node& longT = BuildLongSlider(templates, g.sliderWidth, 3.0f * g.sliderHeight);
  Node& coinT = BuildCoin(templates, g.sliderWidth, g.sliderHeight);
  // Deactivating the parent hides all three templates with one call, so their own active flags
  // need not be touched.
  templates.set_active(false);

  // The controller.
  auto& s = start.add_component<Sliders>();
  // These fields are filled in after the component has been added, so the constructor of Sliders
  // cannot use them. A new part of the screen that the controller needs must be handed over in
  // this block.
  s.canvasRt = &rt(canvas);
  s.top = &rt(top);
  s.coin = &rt(coinField);
  s.decisionLine = &rt(decision);
  s.decisionLineImage = &decisionImg;
  s.perfectLine = &perfectLineImg;
  s.lifeParent = &lifeParent;
  s.misspanel = &misspanel;
  s.revivePanelTile = &reviveTile;
  s.returnBtn = &returnBtn;
  s.addLifeBtn = &addLife;
  s.skinBtn = &skinBtn;
  s.skinbtn = {&skinImg};
  s.musicInfo = &musicInfo;
  s.musicInfoName = &nameText;
  s.musicInfoScore = &bestText;
  s.newPlayerPrefab = &overlay;
  // The finger is handed over in two forms: the handle from ref() here and a plain pointer to its
  // rect on the next line.
  s.newPlayerLeading = finger.ref();
  s.FingerTransform = &rt(finger);
  s.CountDownObj = {&count1, &count2};
  s.Accomplished = &accomplished;
  s.coincount = &coincount;
  s.coinIconPosition = &rt(coinIcon);
  s.EveluationObj = &rating;
  s.lines = lineRts;
  s.startControl = &start;
  s.startImage = &startImg;
  s.startParentImage = &startParentImg;
  s.lightPrefab = &lightT;
  s.longPrefab = &longT;
  s.coinPrefab = &coinT;
  s.pointCount = &pointCount;
  s.starLine = &starLine;
  s.changeColor = &changeColor;
  s.musicParticleManager = &mpm;
  s.skinCarousel = &playSkin;
  // Closes the loop between carousel and controller: each holds the other, and this direction
  // could not be set when the carousel was built.
  playSkin.sliders = &s;
  changeColor.field = &rt(top);
  changeColor.lightTemplate = &lightT;
  changeColor.longTemplate = &longT;
  changeColor.screenWidth = area.width;
  changeColor.screenHeight = area.height;
  // ChangeColor gets a callback instead of a pointer to the controller. The callback captures the
  // controller by reference, so it must not be called once the controller is gone.
  changeColor.setSkin = [&s](SkinNameEnum k, int32_t i, bool bg) { s.SetSkin(k, i, bg); };

  // These handlers are attached here and not beside their buttons because they capture the
  // controller, which did not exist up there.
  startButton.on_click.add([&s] { s.OnPlaying(-1.0f); });
  returnButton.on_click.add([&s] { s.ReturnToHall(); });
  skinButton.on_click.add([&s] { s.OpenSelectSkin(); });
  addLifeButton.on_click.add([&s] {
    // The tap itself adds no life: AddLife runs only if ShowRewarded calls its first callback. The
    // second callback does nothing, so in that case the lives stay as they are.
    PlayServices::ShowRewarded("life", [&s] { s.AddLife(); }, [] {});
  });
  overlayButton.on_click.add([&overlay] { overlay.set_active(false); });

  // KeyLanes is given no pointer here; it reaches the field through Sliders::sliders whenever a
  // key goes down.
  start.add_component<KeyLanes>();
  // The pause menu receives the outer root, not the inner "canvas" node that holds the rest of the
  // screen.
  BuildPauseMenu(root, s);
  return s;
}

// Registers the builder without running it. The lambda captures nothing and drops the returned
// controller, so each run works only on the scene it is given.
void RegisterMainGame(engine::Engine& engine) {
  engine.register_scene(Sliders::kScene, [](engine::Scene& scene) { BuildMainGame(scene); });
}

}  // namespace cadenza
