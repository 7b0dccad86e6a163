/*
 * Builds the node tree of the skin panel and wires it to the Skin component that runs the
 * carousel. One loop pass per skin makes a hidden preview, a carousel element and a status row, so
 * index i means the same skin in all three. A tap on an element goes to Skin::ClickOn, a tap on a
 * use button to SelectNewSkin of that row. The panel is returned inactive, so whoever opens it has
 * to activate it, as the fade of the tab code does.
 */
#include "src/hall/skin_panel.hpp"

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/skin.hpp"

namespace cadenza {

namespace {

using engine::Color;
using engine::Node;
using engine::TextAnchor;
using hall_ui::Box;

// Layout of the panel (the pages' area, 1080 wide; boxes from the top-left, y down).
constexpr Box kPreview{250, 20, 580, 1000};
// Relative to the corner of the preview, like the start button, whose 170 + 240 / 2 = 290 puts it
// on the centre line of the 580 wide picture.
constexpr Box kDecisionLine{0, 700, 580, 40};
constexpr Box kStartButton{170, 330, 240, 240};
constexpr Box kCarousel{0, 1060, 1080, 420};
// Distance between the centres of neighbouring elements: 252.9 less the 220 of a card leaves a gap
// of 32.9. The Skin constructor holds the same number, so change both together.
constexpr float kEledis = 252.9f;
constexpr engine::Vec2 kElement{220, 380};
constexpr Box kStatus{190, 1510, 700, 300};
// This box and the next two are relative to the status row and share the centre x 350, for example
// 250 + 200 / 2 for the price.
constexpr Box kName{0, 0, 700, 80};
constexpr Box kPrice{250, 90, 200, 56};
constexpr Box kAction{150, 170, 400, 110};
constexpr Color kPanelColour{0.16f, 0.13f, 0.32f, 1};
constexpr Color kUseColour{0.35f, 0.8f, 0.6f, 1};
constexpr Color kInUseColour{0.5f, 1, 0.6f, 1};

// Gives the path without a scheme. Element adds "res:" because it sets the sprite texture
// directly, while the Icon calls pass the bare path.
std::string SkinPath(const std::string& member, const char* asset) { return "皮肤/" + member + "/" + asset; }

// The skin as it looks in play: its background, decision line and start button.
void Preview(Node& large, const std::string& member) {
  Node& p = hall_ui::Fill(large, member.c_str());
  hall_ui::Icon(p, "Bg", {0, 0, kPreview.w, kPreview.h}, SkinPath(member, "1/背景")).preserve_aspect = false;
  hall_ui::Icon(p, "decisionLine", kDecisionLine, SkinPath(member, "1/判定线")).preserve_aspect = false;
  hall_ui::Icon(p, "StartButton", kStartButton, SkinPath(member, "初始按钮"));
  // Starts hidden because the previews of all skins lie on top of each other in the same box.
  p.set_active(false);
}

// One element of the carousel: the skin's background as a card, its highlight first.
Node& Element(Node& content, const std::string& member, float x) {
  Node& el = content.add_child(member);
  auto& rt = engine::rect_transform_of(el);
  // Anchored to the centre of the content, so x 0 is the middle and later skins follow to the
  // right.
  rt.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position({x, 0});
  rt.set_size_delta(kElement);
  // Added before the card so that the card covers all but its rim: the offsets grow it by 12 on
  // each side, to 244 by 404 around a 220 by 380 card.
  Node& glow = hall_ui::Fill(el, "Highlight");
  auto& glowRt = engine::rect_transform_of(glow);
  glowRt.set_offset_min({-12, -12});
  glowRt.set_offset_max({12, 12});
  glow.add_component<engine::Image>().color = {1, 0.9f, 0.5f, 0.6f};
  auto& card = hall_ui::Fill(el, "Card").add_component<engine::Image>();
  card.sprite.texture = "res:" + SkinPath(member, "1/背景");
  card.raycast_target = false;
  el.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes taps over the whole card
  return el;
}

// The status row of one skin: name, price, and "In Use" or the use button.
SkinUIItem& Status(Node& area, const std::string& member) {
  Node& row = hall_ui::Fill(area, member.c_str());
  row.add_component<engine::CanvasGroup>();
  hall_ui::FitOneLine(hall_ui::Label(row, "Name", kName, member, 52, TextAnchor::MiddleCenter), 28);
  Node& price = hall_ui::Place(row, "Price", kPrice);
  price.add_component<engine::Image>().color = {1, 1, 1, 0.12f};
  // The layout group and the fitter take the width from the text: its preferred width plus 28 on
  // either side, so a text 70 wide gives a pill of 126. The label can therefore start with width
  // 0.
  auto& fit = price.add_component<engine::HorizontalLayoutGroup>();
  fit.padding = {28, 28, 0, 0};
  fit.child_alignment = TextAnchor::MiddleCenter;
  fit.child_control_width = true;
  price.add_component<engine::ContentSizeFitter>().horizontal_fit = engine::ContentSizeFitter::FitMode::PreferredSize;
  hall_ui::Label(price, "Text", {0, 0, 0, kPrice.h}, "Free", 36, TextAnchor::MiddleCenter, {1, 0.85f, 0.3f, 1})
      .horizontal_overflow = engine::HorizontalWrapMode::Overflow;  // the pill widens instead
  // Shares its box with the use button, so the two must not be active together; CheckStatus picks
  // one.
  Node& inUse = hall_ui::Place(row, "InUse", kAction);
  hall_ui::Icon(inUse, "Tick", {0, 25, 60, 60}, hall_ui::IconPath("tick"), kInUseColour);
  hall_ui::FitOneLine(
      hall_ui::Label(inUse, "Text", {70, 0, kAction.w - 70, kAction.h}, "In Use", 44, TextAnchor::MiddleLeft, kInUseColour), 24);
  Node& use = hall_ui::Place(row, "Use", kAction);
  use.add_component<engine::Image>().color = kUseColour;
  hall_ui::FitOneLine(hall_ui::Label(use, "Text", {0, 0, kAction.w, kAction.h}, "Use", 48, TextAnchor::MiddleCenter), 24);
  auto& item = row.add_component<SkinUIItem>();
  item.InUse = inUse.ref();
  item.Use = use.ref();
  // The capture refers to the component itself, not to a local, and the button sits on a child of
  // the same row.
  use.add_component<engine::Button>().on_click.add([&item] { item.SelectNewSkin(); });
  return item;
}

}  // namespace

SkinPanel BuildSkinPanel(Node& pages) {
  Node& panel = hall_ui::Fill(pages, "SkinPanel");
  panel.add_component<engine::CanvasGroup>();
  Node& large = hall_ui::Place(panel, "LargeImg", kPreview);
  hall_ui::Place(panel, "PreviewFrame", {kPreview.x - 8, kPreview.y - 8, kPreview.w + 16, kPreview.h + 16})
      .add_component<engine::Image>()
      .color = kPanelColour;
  // Moved after the frame in child order so that it is drawn on top; the frame is 8 larger on each
  // side and would otherwise cover the preview.
  large.set_sibling_index(panel.child_count() - 1);

  Node& carouselNode = hall_ui::Place(panel, "Skin", kCarousel);
  carouselNode.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes drags
  Node& content = carouselNode.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  crt.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  crt.set_size_delta({kEledis * 4, kCarousel.h});
  auto& scroll = carouselNode.add_component<engine::ScrollView>();
  scroll.content = &crt;
  scroll.horizontal = true;
  scroll.vertical = false;
  // The content is 4 * 252.9 = 1011.6 wide, less than the 1080 of the carousel, so a clamped
  // scroll would have no room to bring the last element, at 758.7, to the middle.
  scroll.movement_type = engine::ScrollView::MovementType::Unrestricted;
  scroll.inertia = false;
  auto& skin = carouselNode.add_component<Skin>();
  skin.contentTransform = &crt;
  skin.eledis = kEledis;
  skin.LargeImg = large.ref();

  Node& status = hall_ui::Place(panel, "Status", kStatus);
  for (int i = 0; i < 4; ++i) {
    // One text serves as node name, displayed name and asset folder, so changing it also changes
    // where the pictures are looked up.
    const std::string member(SkinNameText(static_cast<SkinNameEnum>(i)));
    Preview(large, member);
    Node& el = Element(content, member, kEledis * static_cast<float>(i));
    el.add_component<engine::Button>().on_click.add([&skin, i] { skin.ClickOn(i); });
    skin.SkinUIItems.push_back(&Status(status, member));
  }
  panel.set_active(false);
  return {panel, skin};
}

}  // namespace cadenza
