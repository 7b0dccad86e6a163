/*
 * Builds a demonstration scene and draws the three textures it uses in code. Registration installs
 * demo_texture as a texture resolver and hands build_engine_demo to the engine as the scene's
 * builder. The builder gives images string keys; when one of those keys is resolved, the matching
 * drawing function fills a new SDL surface pixel by pixel. The layout goes through place(), which
 * positions a child by its lower-left corner, while image() and text() add a component on top of
 * that.
 */
#include "engine/demo/engine_demo.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

SDL_Surface* make_surface(int w, int h) {
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Pitch is the row length in bytes and may include padding, so the row is found on a byte pointer
// before x counts in 32-bit pixels.
void set_px(SDL_Surface* s, int x, int y, Uint32 argb) {
  reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = argb;
}

// Packs one brightness into the three colour channels with a separate alpha. Adding 0.5 before the
// cast rounds to nearest: 0.5 gives 128 and 0.78 gives 199.
Uint32 grey(float v, float a) {
  const auto b = static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  const auto al = static_cast<Uint32>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
  return (al << 24) | (b << 16) | (b << 8) | b;
}

// A 48 x 48 rounded panel: 16 px corners, light rim, white body; tinted by the image colour.
SDL_Surface* panel() {
  SDL_Surface* s = make_surface(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Clamping the pixel centre to the inner square 16..32 gives the nearest point of that
      // square, so d is the distance from it and corners come out round. At (0, 24) the centre 0.5
      // clamps to 16, so d is 15.5 and alpha 0.5; at (0, 0) d is about 21.9 and alpha 0.
      const float cx = std::clamp(static_cast<float>(x) + 0.5f, 16.0f, 32.0f);
      const float cy = std::clamp(static_cast<float>(y) + 0.5f, 16.0f, 32.0f);
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      const float a = std::clamp(16.0f - d, 0.0f, 1.0f);
      // Along a straight side, columns 0 to 3 have d above 12 and form the rim; column 4 has d =
      // 11.5 and belongs to the body.
      const float rim = d > 12.0f ? 1.0f : 0.78f;
      set_px(s, x, y, grey(rim, a));
    }
  return s;
}

// A 128 x 128 disc with a soft edge.
SDL_Surface* disc() {
  SDL_Surface* s = make_surface(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // 63.5 is the middle of pixel indices 0 to 127, which keeps the disc symmetric. Pixel (0,
      // 63) lies about 63.5 away and gets roughly half alpha.
      const float d = std::hypot(static_cast<float>(x) - 63.5f, static_cast<float>(y) - 63.5f);
      set_px(s, x, y, grey(1.0f, std::clamp(64.0f - d, 0.0f, 1.0f)));
    }
  return s;
}

// A 256 x 8 left-to-right ramp from 40 % to full brightness.
SDL_Surface* ramp() {
  SDL_Surface* s = make_surface(256, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 256; ++x) set_px(s, x, y, grey(0.4f + 0.6f * static_cast<float>(x) / 255.0f, 1.0f));
  return s;
}

// Returns nullopt for a key it does not know, so this resolver answers for its own three textures
// alone. These strings must match the sprite keys in build_engine_demo.
std::optional<TextureData> demo_texture(std::string_view key) {
  TextureData d;
  if (key == "engine-demo/panel") d.surface = panel();
  else if (key == "engine-demo/disc") d.surface = disc();
  else if (key == "engine-demo/ramp") d.surface = ramp();
  else return std::nullopt;
  return d;
}

// A child laid out from its parent's lower-left corner: (x, y) is its own lower-left corner.
Node& place(Node& parent, const char* name, Rect r) {
  Node& n = parent.add_child(name);
  RectTransform& rt = rect_transform_of(n);
  // With both anchors on the same point the size delta is the size itself, not an offset from the
  // parent's size.
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0, 0});
  rt.set_anchored_position({r.x, r.y});
  rt.set_size_delta({r.width, r.height});
  return n;
}

Image& image(Node& parent, const char* name, Rect r, Color c) {
  Image& img = place(parent, name, r).add_component<Image>();
  img.color = c;
  return img;
}

Text& text(Node& parent, const char* name, Rect r, const char* s, int size, TextAnchor align) {
  Text& t = place(parent, name, r).add_component<Text>(s);
  t.font_size = size;
  t.alignment = align;
  return t;
}

}  // namespace

void register_engine_demo(Engine& engine) {
  // The static initialiser runs once per process, so registering again does not add a second
  // resolver; the scene registration below runs on each call.
  static const bool resolver = (add_texture_resolver(demo_texture), true);
  (void)resolver;
  engine.register_scene(kEngineDemoScene, build_engine_demo);
}

void build_engine_demo(Scene& scene) {
  Node& root = scene.create("Canvas");
  root.add_component<Canvas>();
  Node& bg = root.add_child("Background");
  RectTransform& bg_rt = rect_transform_of(bg);
  // Anchors at opposite corners with a zero size delta make the background follow the canvas size.
  bg_rt.set_anchors({0, 0}, {1, 1});
  bg_rt.set_size_delta({0, 0});
  bg.add_component<Image>().color = {0.07f, 0.08f, 0.14f, 1};

  Text& title = text(root, "Title", {40, 2000, 1000, 300}, "Cadenza 你好 สวัสดี Tiếng Việt Привет Türkçe", 72,
                     TextAnchor::MiddleCenter);
  title.outline_width = 4;
  title.outline_color = {0.85f, 0.25f, 0.45f, 1};

  // Sliced panel holding a clipped list of the language names.
  Image& frame = image(root, "Panel", {90, 1060, 900, 900}, {0.22f, 0.27f, 0.45f, 1});
  frame.sprite = Sprite::whole("engine-demo/panel", 48, 48);
  // Borders of 16 match the texture's corner radius and leave a 16-pixel middle (48 - 2 * 16) to
  // stretch.
  frame.sprite.border_left = frame.sprite.border_right = frame.sprite.border_top = frame.sprite.border_bottom = 16;
  frame.type = Image::Type::Sliced;
  // An inset of 40 on both sides leaves 900 - 2 * 40 = 820.
  Node& viewport = place(frame.node(), "Viewport", {40, 40, 820, 820});
  viewport.add_component<RectMask>();
  // The top edge is -300 + 1120 = 820, level with the viewport's top, so the text starts in view
  // while the lowest 300 units fall outside the mask.
  Text& list = text(viewport, "Languages", {0, -300, 820, 1120},
                    "English\n简体中文\nPortuguês\nEspañol\nTiếng Việt\nDeutsch\nItaliano\nFrançais\nTürkçe\n"
                    "ประเทศไทย\nрусский",
                    64, TextAnchor::UpperLeft);
  list.line_spacing = 1.02f;
  list.color = {1.0f, 0.93f, 0.7f, 1};

  // Filled images: a horizontal bar, a vertical bar, a radial ring.
  Image& track = image(root, "BarTrack", {90, 900, 900, 60}, {0.15f, 0.17f, 0.25f, 1});
  (void)track;
  // Shares the track's rectangle, so the track shows where the bar is not filled: 0.65 of 900 is
  // 585 units.
  Image& bar = image(root, "Bar", {90, 900, 900, 60}, {0.3f, 0.85f, 0.55f, 1});
  bar.sprite = Sprite::whole("engine-demo/ramp", 256, 8);
  bar.type = Image::Type::Filled;
  bar.fill_method = Image::FillMethod::Horizontal;
  bar.set_fill_amount(0.65f);

  Image& column = image(root, "Column", {90, 380, 80, 460}, {0.95f, 0.6f, 0.2f, 1});
  column.type = Image::Type::Filled;
  column.fill_method = Image::FillMethod::Vertical;
  column.set_fill_amount(0.4f);

  Image& ring_back = image(root, "RingBack", {250, 420, 380, 380}, {0.15f, 0.17f, 0.25f, 1});
  ring_back.sprite = Sprite::whole("engine-demo/disc", 128, 128);
  Image& ring = image(root, "Ring", {250, 420, 380, 380}, {0.35f, 0.6f, 1.0f, 1});
  ring.sprite = Sprite::whole("engine-demo/disc", 128, 128);
  ring.type = Image::Type::Filled;
  ring.fill_method = Image::FillMethod::Radial360;
  ring.fill_origin = Image::Top360;
  // 0.7 of a turn is 252 degrees. The label below is a fixed string, so change both together.
  ring.set_fill_amount(0.7f);
  text(ring.node(), "Percent", {0, 0, 380, 380}, "70%", 72, TextAnchor::MiddleCenter);

  // A rotated tile and a group at half opacity.
  Image& tile = image(root, "Rotated", {700, 560, 220, 120}, {0.9f, 0.3f, 0.45f, 1});
  RectTransform& tile_rt = rect_transform_of(tile.node());
  // Rotation should turn about the centre, so the pivot moves there, and the position moves with
  // it to keep the rectangle in place: 700 + 220 / 2 = 810 and 560 + 120 / 2 = 620.
  tile_rt.set_pivot({0.5f, 0.5f});
  tile_rt.set_anchored_position({810, 620});
  tile_rt.set_rotation_deg(15);

  Node& faded = place(root, "Faded", {90, 120, 900, 200});
  faded.add_component<CanvasGroup>().alpha = 0.5f;
  Image& faded_panel = image(faded, "FadedPanel", {0, 0, 900, 200}, {1, 1, 1, 1});
  // Copies the panel sprite with the borders set above; the sliced type belongs to the image and
  // is set again.
  faded_panel.sprite = frame.sprite;
  faded_panel.type = Image::Type::Sliced;
  Text& faded_text = text(faded, "FadedText", {0, 0, 900, 200}, "CanvasGroup 50%", 64, TextAnchor::MiddleCenter);
  faded_text.color = {0.05f, 0.05f, 0.1f, 1};
}

}  // namespace engine
