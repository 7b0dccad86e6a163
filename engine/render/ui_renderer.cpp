/*
 * Turns UI trees into SDL draws in two phases. draw first walks every canvas through draw_node,
 * which keeps the clip stack and has images and texts build triangles, move them by their
 * transform and submit them as commands in window pixels. It then hashes the collected frame and
 * replays the commands through execute, unless skipping is allowed and the hash is the last one
 * drawn. apply_clip has to succeed before submit, because submit copies the clip it left behind.
 * Rasterised text blocks stay in texts_ and age by draw_count_.
 */
#include "engine/render/ui_renderer.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/render/ttf_text_measurer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// comes first because casting a float outside the range of Uint8 is undefined.
Uint8 to_byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Maps a point of a region (lower-left `r`) to the texture coordinates of sprite source `src`
// (texture pixels, y down) in a texture of tw x th.
struct UvMap {
  Rect r;
  Rect src;
  float tw = 1, th = 1;
  // 1 - fy flips the axis, since the region's y grows upwards and the texture's downwards. With a
  // 100 x 50 region at the origin and a 64 x 64 source at the origin of a 128 x 128 texture, the
  // point (25, 50) has fx 0.25 and fy 1, giving (16 / 128, 0) = (0.125, 0). A region without width
  // or height uses fraction 0 instead of dividing by zero.
  Vec2 operator()(Vec2 p) const {
    const float fx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
    const float fy = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
    return {(src.x + fx * src.width) / tw, (src.y + (1.0f - fy) * src.height) / th};
  }
};

void push(VertexStream& out, Vec2 p, Vec2 uv, const Color& c) { out.push_back({p, c, uv}); }

// Quad from lower-left (x0, y0) to upper-right (x1, y1) with texture coordinates u0..u1, v0..v1
// (v0 at the bottom edge).
void quad(VertexStream& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
          const Color& c) {
  // Empty and inverted quads add nothing, so sliced_image can pass borders of zero width without
  // checking them.
  if (x1 <= x0 || y1 <= y0) return;
  // Both triangles share the diagonal from lower left to upper right. axis_quad depends on this
  // exact order, in which vertices 3 and 4 repeat 0 and 2.
  push(out, {x0, y0}, {u0, v0}, c);
  push(out, {x0, y1}, {u0, v1}, c);
  push(out, {x1, y1}, {u1, v1}, c);
  push(out, {x0, y0}, {u0, v0}, c);
  push(out, {x1, y1}, {u1, v1}, c);
  push(out, {x1, y0}, {u1, v0}, c);
}

void mapped_quad(VertexStream& out, const UvMap& uv, float x0, float y0, float x1, float y1, const Color& c) {
  const Vec2 a = uv({x0, y0});
  const Vec2 b = uv({x1, y1});
  quad(out, x0, y0, x1, y1, a.x, a.y, b.x, b.y, c);
}

// The point where a ray from the centre of a (hw, hh) half-size box at `angle` leaves it.
Vec2 box_edge(Vec2 centre, float hw, float hh, float angle) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  // t becomes the distance to the nearer pair of sides. A ray almost parallel to one pair skips it
  // to avoid dividing by nearly zero; cosine and sine cannot both be tiny, so one limit always
  // applies. With hw 50, hh 20 and 45 degrees, t is min(70.7, 28.3), and the ray leaves through
  // the top at (20, 20) from the centre.
  float t = 1e30f;
  if (std::fabs(cs) > 1e-6f) t = std::min(t, hw / std::fabs(cs));
  if (std::fabs(sn) > 1e-6f) t = std::min(t, hh / std::fabs(sn));
  return {centre.x + cs * t, centre.y + sn * t};
}

// Builds a fan of triangles around the centre, from the starting side through every corner the
// sweep passes to the sweep's end. A square with amount 0.25, origin 0 and clockwise has stops at
// 0, 45 and 90 degrees, so two triangles cover its lower left quarter. Without the corner stop a
// single triangle would cut the corner off.
void radial_fill(VertexStream& out, const Rect& r, const UvMap& uv, float amount, int origin, bool clockwise,
                 const Color& c) {
  const Vec2 centre = r.center();
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  const float starts[] = {-kPi / 2, 0.0f, kPi / 2, kPi};  // bottom, right, top, left
  const float start = starts[std::clamp(origin, 0, 3)];
  const float sweep = amount * 2.0f * kPi;
  const float dir = clockwise ? -1.0f : 1.0f;
  // Sweep offsets of the box corners, so the fan follows the edges exactly.
  std::vector<float> stops{0.0f};
  for (float corner : {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)}) {
    // fmod keeps the sign of its first operand, so a negative offset is lifted by a full turn
    // before it is compared with the sweep.
    float s = std::fmod(dir * (corner - start), 2.0f * kPi);
    if (s < 0) s += 2.0f * kPi;
    if (s > 0.0f && s < sweep) stops.push_back(s);
  }
  std::sort(stops.begin(), stops.end());
  // The kept corners all lie below sweep, so appending it after the sort keeps the stops in order.
  stops.push_back(sweep);
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const Vec2 a = box_edge(centre, hw, hh, start + dir * stops[i]);
    const Vec2 b = box_edge(centre, hw, hh, start + dir * stops[i + 1]);
    push(out, centre, uv(centre), c);
    push(out, a, uv(a), c);
    push(out, b, uv(b), c);
  }
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, TextEngine& text) : renderer_(renderer), text_(text) {
  textures_.set_renderer(renderer);
}

UiRenderer::~UiRenderer() {
  // This has to happen while the SDL renderer still exists: destroying a renderer frees its
  // textures too, and these pointers would then dangle.
  for (auto& [key, t] : texts_) {
    if (t.fill) SDL_DestroyTexture(t.fill);
    if (t.outline) SDL_DestroyTexture(t.outline);
  }
}

namespace {
// FNV-1a over bytes, continuing from `h`.
std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
}  // namespace

bool UiRenderer::draw(Engine& engine, bool skip_unchanged) {
  ++draw_count_;
  // The frame is collected first (its texts rasterised as needed), so a frame that would draw
  // exactly what the last one drew can be left out.
  frame_verts_.clear();
  commands_.clear();
  canvases_in_draw_order(engine, canvases_);
  for (Canvas* canvas : canvases_) {
    clips_.clear();
    draw_node(canvas->node(), *canvas);
  }
  // The commands already hold raw texture pointers at this point. Text textures used in this draw
  // carry the current draw_count_, so their age is 0 and they stay.
  evict_texts();
  std::uint64_t sig = 14695981039346656037ull;
  for (const Command& c : commands_) {
    // The fields are copied into integers of one type because Command has padding bytes, whose
    // values are unspecified and could make equal frames hash differently.
    const std::uintptr_t fields[] = {reinterpret_cast<std::uintptr_t>(c.texture), c.first, c.count, c.clipped,
                                     static_cast<std::uintptr_t>(c.clip.x), static_cast<std::uintptr_t>(c.clip.y),
                                     static_cast<std::uintptr_t>(c.clip.w), static_cast<std::uintptr_t>(c.clip.h)};
    sig = fnv1a(sig, fields, sizeof fields);
  }
  sig = fnv1a(sig, frame_verts_.data(), frame_verts_.size() * sizeof(SDL_Vertex));
  sig = fnv1a(sig, &clear_color, sizeof clear_color);
  // The signature is stored only for frames that are really drawn, whether or not skipping was
  // allowed, so the comparison is with what the renderer last received.
  if (skip_unchanged && sig == last_signature_) return false;
  last_signature_ = sig;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, to_byte(clear_color.r), to_byte(clear_color.g), to_byte(clear_color.b),
                         to_byte(clear_color.a));
  SDL_RenderClear(renderer_);
  // Fills without a texture follow the renderer's draw blend mode; without this line a translucent
  // plain image would overwrite what lies under it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const Command& c : commands_) {
    SDL_RenderSetClipRect(renderer_, c.clipped ? &c.clip : nullptr);
    execute(c);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  return true;
}

// An inactive or destroyed node drops its whole subtree, a disabled component only itself. The
// node's own components are drawn before its mask is pushed, so a RectMask clips the children but
// not an image on the same node.
void UiRenderer::draw_node(Node& node, Canvas& canvas) {
  if (!node.active_self() || node.destroyed()) return;
  bool masks = false;
  for (std::size_t i = 0; i < node.component_count(); ++i) {
    Component& c = node.component(i);
    if (!c.enabled()) continue;
    if (auto* image = dynamic_cast<Image*>(&c)) {
      draw_image(*image, canvas);
    } else if (auto* text = dynamic_cast<Text*>(&c)) {
      draw_text(*text, canvas);
    } else if (dynamic_cast<RectMask*>(&c)) {
      masks = true;
    }
  }
  if (node.child_count() == 0) return;
  if (masks) {
    Rect r = rect_transform_of(node).world_rect();
    // Each entry is already intersected with the one below it, so apply_clip needs to look only at
    // the back. The pop after the children gives the node's siblings the outer clip again.
    clips_.push_back(clips_.empty() ? r : clips_.back().intersect(r));
  }
  for (std::size_t i = 0; i < node.child_count(); ++i) draw_node(*node.child(i), canvas);
  if (masks) clips_.pop_back();
}

// Sets clipped_ and clip_ for the submits that follow. On false nothing could be visible and the
// caller must not submit, because clip_ may still hold the rectangle of an earlier call.
bool UiRenderer::apply_clip(Canvas& canvas) {
  clipped_ = !clips_.empty();
  if (!clipped_) return true;
  const Rect& c = clips_.back();
  if (c.width <= 0.0f || c.height <= 0.0f) return false;
  const Rect px = canvas.to_window_px(c);
  // The edges are rounded rather than position and size, so masks that share an edge meet on the
  // same pixel. An x of 10.4 with width 20.4 has edges 10 and 31 and thus width 21, where rounding
  // the width alone would give 20.
  const int x0 = static_cast<int>(std::lround(px.x)), y0 = static_cast<int>(std::lround(px.y));
  const int x1 = static_cast<int>(std::lround(px.x + px.width)), y1 = static_cast<int>(std::lround(px.y + px.height));
  if (x1 <= x0 || y1 <= y0) return false;
  clip_ = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

namespace {

// A quad as quad() builds it (two triangles, one colour, edges on the axes, texture coordinates
// growing with x and y) can be drawn as a plain copy or fill, which is much cheaper than general
// triangles on the software renderer.
bool axis_quad(const SDL_Vertex* v, SDL_FRect& dst, SDL_FPoint& uv0, SDL_FPoint& uv1) {
  // A copy or fill takes a single colour for the whole quad, so vertices of differing colours,
  // such as a gradient, need real triangles.
  auto same_color = [&](int i) {
    return v[i].color.r == v[0].color.r && v[i].color.g == v[0].color.g && v[i].color.b == v[0].color.b &&
           v[i].color.a == v[0].color.a;
  };
  for (int i = 1; i < 6; ++i)
    if (!same_color(i)) return false;
  const auto& a = v[0];  // x0, bottom
  const auto& b = v[1];  // x0, top
  const auto& c = v[2];  // x1, top
  const auto& d = v[5];  // x1, bottom
  auto eq = [](const SDL_Vertex& p, const SDL_Vertex& q) {
    return p.position.x == q.position.x && p.position.y == q.position.y && p.tex_coord.x == q.tex_coord.x &&
           p.tex_coord.y == q.tex_coord.y;
  };
  // Exact comparison works because equal vertices went through the same arithmetic on their way
  // here. Rotated quads pass this test but fail the edge tests below.
  if (!eq(v[3], a) || !eq(v[4], c)) return false;
  if (a.position.x != b.position.x || b.position.y != c.position.y || c.position.x != d.position.x ||
      d.position.y != a.position.y)
    return false;
  if (a.tex_coord.x != b.tex_coord.x || b.tex_coord.y != c.tex_coord.y || c.tex_coord.x != d.tex_coord.x ||
      d.tex_coord.y != a.tex_coord.y)
    return false;
  // Window y points down: b is the top edge.
  if (!(c.position.x > a.position.x && a.position.y > b.position.y)) return false;
  // Mirrored texture coordinates are refused, since a source rectangle of positive size cannot
  // express the flip.
  if (!(c.tex_coord.x >= a.tex_coord.x && a.tex_coord.y >= b.tex_coord.y)) return false;
  dst = {a.position.x, b.position.y, c.position.x - a.position.x, a.position.y - b.position.y};
  // uv0 is the top left and uv1 the bottom right, the corners from which execute builds its source
  // rectangle.
  uv0 = {a.tex_coord.x, b.tex_coord.y};
  uv1 = {c.tex_coord.x, a.tex_coord.y};
  return true;
}

}  // namespace

void UiRenderer::submit(const VertexStream& tris, SDL_Texture* texture, Canvas& canvas) {
  if (tris.size() < 3) return;
  Command c;
  c.texture = texture;
  // An index rather than a pointer, because later submits append to frame_verts_ and may move its
  // storage.
  c.first = frame_verts_.size();
  // Rounds down to whole triangles: 8 vertices become 6.
  c.count = tris.size() / 3 * 3;
  // The clip is copied into the command, since the walk will have changed clip_ by the time the
  // command runs.
  c.clipped = clipped_;
  if (clipped_) c.clip = clip_;
  for (std::size_t i = 0; i < c.count; ++i) {
    const auto& v = tris[i];
    const Vec2 p = canvas.to_window_px(v.position);
    frame_verts_.push_back({{p.x, p.y},
                            {to_byte(v.color.r), to_byte(v.color.g), to_byte(v.color.b), to_byte(v.color.a)},
                            {v.uv.x, v.uv.y}});
  }
  commands_.push_back(c);
}

void UiRenderer::execute(const Command& c) {
  SDL_Texture* texture = c.texture;
  const SDL_Vertex* verts = &frame_verts_[c.first];
  const int n = static_cast<int>(c.count);
  // A quad takes six vertices, so other counts go straight to SDL_RenderGeometry. The first pass
  // checks every quad before anything is drawn; otherwise a shape found halfway through would
  // cause the quads before it to be drawn twice.
  if (n % 6 == 0) {
    int tw = 0, th = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    bool all = true;
    for (int i = 0; all && i < n; i += 6) {
      SDL_FRect dst;
      SDL_FPoint uv0, uv1;
      all = axis_quad(&verts[i], dst, uv0, uv1);
    }
    if (all) {
      for (int i = 0; i < n; i += 6) {
        SDL_FRect dst;
        SDL_FPoint uv0, uv1;
        const SDL_Vertex* v = &verts[i];
        axis_quad(v, dst, uv0, uv1);
        if (!texture) {
          SDL_SetRenderDrawColor(renderer_, v->color.r, v->color.g, v->color.b, v->color.a);
          SDL_RenderFillRectF(renderer_, &dst);
          continue;
        }
        // SDL_RenderCopyF takes its source in whole texture pixels, so the fractions are scaled
        // back and rounded: 0.25 of a 128 pixel wide texture is pixel 32. A source that rounds to
        // no pixels is left out.
        const int sx0 = static_cast<int>(std::lround(uv0.x * static_cast<float>(tw)));
        const int sy0 = static_cast<int>(std::lround(uv0.y * static_cast<float>(th)));
        const int sx1 = static_cast<int>(std::lround(uv1.x * static_cast<float>(tw)));
        const int sy1 = static_cast<int>(std::lround(uv1.y * static_cast<float>(th)));
        if (sx1 <= sx0 || sy1 <= sy0) continue;
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_SetTextureColorMod(texture, v->color.r, v->color.g, v->color.b);
        SDL_SetTextureAlphaMod(texture, v->color.a);
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
      }
      if (texture) {
        // The mods belong to the texture and outlast the copy, so they are set back to neutral for
        // its next use.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
      }
      return;
    }
  }
  // With no index list every three vertices form one triangle. Rotated quads, most radial fans and
  // meshes reshaped by modifiers are drawn here.
  if (SDL_RenderGeometry(renderer_, texture, verts, n, nullptr, 0) != 0)
    spdlog::warn("SDL_RenderGeometry failed: {}", SDL_GetError());
}

namespace {

// An image's sprite in texture pixels, and the texture size its coordinates divide by (1 × 1
// with the whole unit square for an untextured image).
struct ImageSource {
  Rect src;
  float tw = 1.0f, th = 1.0f;
  bool textured = false;
};

ImageSource image_source(const Sprite& sp, int texture_w, int texture_h) {
  ImageSource s;
  s.textured = !sp.empty() && texture_w > 0 && texture_h > 0;
  if (!s.textured) {
    s.src = {0, 0, 1, 1};
    return s;
  }
  s.src = sp.source;
  // A sprite without a usable source rectangle covers the whole texture.
  if (s.src.width <= 0 || s.src.height <= 0) s.src = {0, 0, static_cast<float>(texture_w), static_cast<float>(texture_h)};
  s.tw = static_cast<float>(texture_w);
  s.th = static_cast<float>(texture_h);
  return s;
}

void simple_image(const Image& image, Rect r, const ImageSource& s, const Color& c, VertexStream& out) {
  if (image.preserve_aspect && s.textured && s.src.width > 0 && s.src.height > 0 && r.width > 0 && r.height > 0) {
    // The rectangle shrinks along one axis and stays centred on it. A square sprite in a 200 x 100
    // rectangle has aspect 1 against 2, so the width becomes 100 and x moves by 50; a rectangle
    // that is too tall loses height instead.
    const float aspect = s.src.width / s.src.height;
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  mapped_quad(out, UvMap{r, s.src, s.tw, s.th}, r.x, r.y, r.x + r.width, r.y + r.height, c);
}

void sliced_image(const Sprite& sp, const Rect& r, const ImageSource& s, const Color& c, VertexStream& out) {
  if (!s.textured || !sp.has_border()) {
    mapped_quad(out, UvMap{r, s.src, s.tw, s.th}, r.x, r.y, r.x + r.width, r.y + r.height, c);
    return;
  }
  const Rect& src = s.src;
  // Borders are texture pixels; on screen they keep the sprite's own scale, shrunk together
  // when the rectangle is smaller than the two borders.
  const float ux = sp.native_size.x > 0 && src.width > 0 ? sp.native_size.x / src.width : 1.0f;
  const float uy = sp.native_size.y > 0 && src.height > 0 ? sp.native_size.y / src.height : 1.0f;
  float bl = sp.border_left * ux, br = sp.border_right * ux;
  float bb = sp.border_bottom * uy, bt = sp.border_top * uy;
  if (bl + br > r.width && bl + br > 0) {
    // Borders of 20 and 30 in a rectangle 25 wide give k = 0.5 and become 10 and 15. The middle
    // column then has no width and quad() drops it.
    const float k = r.width / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > r.height && bb + bt > 0) {
    const float k = r.height / (bb + bt);
    bb *= k;
    bt *= k;
  }
  const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
  const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
  // The texture is cut at the unscaled borders while xs and ys use the scaled ones, so a shrunken
  // corner still shows all of its art. vs starts at the larger texture y to match ys, which runs
  // from bottom to top.
  const float us[4] = {src.x / s.tw, (src.x + sp.border_left) / s.tw, (src.x + src.width - sp.border_right) / s.tw,
                       (src.x + src.width) / s.tw};
  const float vs[4] = {(src.y + src.height) / s.th, (src.y + src.height - sp.border_bottom) / s.th,
                       (src.y + sp.border_top) / s.th, src.y / s.th};
  // The corners fill their border cells, the sides stretch along one axis and the middle along
  // both.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) quad(out, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
}

void filled_image(const Image& image, const Rect& r, const ImageSource& s, const Color& c, VertexStream& out) {
  const float a = image.fill_amount();
  // The mapping spans the whole rectangle, not just the filled part, so a growing fill uncovers
  // the sprite instead of squeezing it: a horizontal fill of 0.25 from the left shows the left
  // quarter of the art.
  const UvMap uv{r, s.src, s.tw, s.th};
  if (a <= 0.0f) return;
  switch (image.fill_method) {
    case Image::FillMethod::Horizontal:
      if (image.fill_origin == Image::Right)
        mapped_quad(out, uv, r.x + r.width * (1 - a), r.y, r.x + r.width, r.y + r.height, c);
      else
        mapped_quad(out, uv, r.x, r.y, r.x + r.width * a, r.y + r.height, c);
      break;
    case Image::FillMethod::Vertical:
      if (image.fill_origin == Image::Top)
        mapped_quad(out, uv, r.x, r.y + r.height * (1 - a), r.x + r.width, r.y + r.height, c);
      else
        mapped_quad(out, uv, r.x, r.y, r.x + r.width, r.y + r.height * a, c);
      break;
    case Image::FillMethod::Radial360:
      // A full circle is the whole rectangle, and a single quad lets execute use a plain copy.
      if (a >= 1.0f)
        mapped_quad(out, uv, r.x, r.y, r.x + r.width, r.y + r.height, c);
      else
        radial_fill(out, r, uv, a, image.fill_origin, image.fill_clockwise, c);
      break;
  }
}

}  // namespace

void UiRenderer::build_image(const Image& image, int texture_w, int texture_h, VertexStream& out) {
  const RectTransform& rt = image.rect_transform();
  const Rect r = rt.rect();
  const Color c = image.effective_color();
  const ImageSource s = image_source(image.sprite, texture_w, texture_h);
  // out may already hold vertices, so only those added from here on are moved by this image's
  // transform.
  const std::size_t first = out.size();
  switch (image.type) {
    case Image::Type::Simple: simple_image(image, r, s, c, out); break;
    case Image::Type::Sliced: sliced_image(image.sprite, r, s, c, out); break;
    case Image::Type::Filled: filled_image(image, r, s, c, out); break;
  }
  const Affine2& m = rt.local_to_world();
  for (std::size_t i = first; i < out.size(); ++i) out[i].position = m.apply(out[i].position);
}

void UiRenderer::draw_image(Image& image, Canvas& canvas) {
  SDL_Texture* tex = nullptr;
  int tw = 0, th = 0;
  if (!image.sprite.empty()) {
    const auto& e = textures_.get(image.sprite.texture);
    if (!e.texture) return;  // missing art draws nothing rather than a white box
    tex = e.texture;
    tw = e.width;
    th = e.height;
  }
  if (image.effective_color().a <= 0.0f) return;
  if (!apply_clip(canvas)) return;
  VertexStream tris;
  build_image(image, tw, th, tris);
  // Modifiers see positions already moved by the image's transform, but not yet turned into window
  // pixels, which submit does.
  apply_mesh_modifiers(image.node(), tris);
  submit(tris, tex, canvas);
}

UiRenderer::TextTexture* UiRenderer::text_texture(const std::string& key, const std::string& font_key,
                                                  const std::vector<std::string>& lines,
                                                  int size_px, int line_h, int step_px, int align_x,
                                                  int outline_px) {
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.last_used = draw_count_;
    return &it->second;
  }
  ++text_rasterisations_;
  std::vector<SDL_Surface*> fills, outlines;
  int width = 0;
  for (const auto& line : lines) {
    fills.push_back(text_.render_line(line, size_px, 0, font_key));
    outlines.push_back(outline_px > 0 ? text_.render_line(line, size_px, outline_px, font_key) : nullptr);
    if (fills.back()) width = std::max(width, fills.back()->w);
  }
  const int n = static_cast<int>(lines.size());
  // Three lines with line_h 20 and step 30 need 20 + 2 * 30 = 80 pixels. The lower bound of 1
  // covers an empty list or a negative step, because a texture needs at least one pixel.
  const int height = std::max(1, line_h + (n - 1) * step_px);
  width = std::max(1, width);
  const int pad = outline_px;
  auto compose = [&](std::vector<SDL_Surface*>& parts, int p) -> SDL_Texture* {
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width + 2 * p, height + 2 * p, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return nullptr;
    // Transparent white rather than transparent black: where scaling filters a glyph's edge with
    // its empty neighbour, black would darken the edge.
    SDL_FillRect(block, nullptr, 0x00FFFFFFu);
    for (int i = 0; i < n; ++i) {
      SDL_Surface* s = parts[static_cast<std::size_t>(i)];
      if (!s) continue;
      // An outlined line is p wider than its fill on both sides, so inner is the fill's width and
      // both textures align alike. In a block 100 wide, a fill of 60 is centred at x 20; its
      // outline with p 2 is 64 wide, also lands at 20, and its glyphs start at 22, which is p
      // further in.
      const int inner = s->w - 2 * p;
      const int x = align_x == 0 ? 0 : align_x == 1 ? (width - inner) / 2 : width - inner;
      // Copies colour and alpha as they are, so soft glyph edges are blended just once, when the
      // finished texture is drawn.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, i * step_px, s->w, s->h};
      SDL_BlitSurface(s, nullptr, block, &dst);
      SDL_FreeSurface(s);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, block);
    SDL_FreeSurface(block);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  };
  TextTexture tt;
  tt.fill = compose(fills, 0);
  tt.outline = outline_px > 0 ? compose(outlines, pad) : nullptr;
  tt.width = width;
  tt.height = height;
  tt.pad = pad;
  tt.last_used = draw_count_;
  // Pointers to unordered_map elements survive rehashing, so the result stays valid until
  // evict_texts erases the entry.
  return &texts_.emplace(key, tt).first->second;
}

void UiRenderer::draw_text(Text& text, Canvas& canvas) {
  if (text.text.empty()) return;
  const Color c = text.effective_color();
  if (c.a <= 0.0f) return;
  const RectTransform& rt = text.rect_transform();
  const Vec2 ws = rt.world_scale();
  // Window pixels per unit of the rectangle, so glyphs are rasterised at their final size instead
  // of being stretched: at canvas scale 2 and world scale 1.5, font size 10 becomes 30 pixels. A
  // mirrored scale counts as positive here, and the transform applies the mirroring later.
  const float sx = canvas.scale() * std::fabs(ws.x), sy = canvas.scale() * std::fabs(ws.y);
  if (sx <= 0.0f || sy <= 0.0f) return;
  const Rect r = rt.rect();
  const int max_w_px = text.horizontal_overflow == HorizontalWrapMode::Wrap
                           ? static_cast<int>(std::floor(r.width * sx + 0.5f))
                           : 0;
  const float avail = r.height * sy;
  const int smallest = std::min(text.best_fit_min, text.best_fit_max);
  // Best fit is judged in layout units; glyph widths do not scale exactly to pixels, so a size
  // that fits there can wrap to one more line here. Step down until the drawn lines fit too.
  int size_units = text.resolved_font_size();
  int size_px = 0, line_h = 0, step_px = 0;
  std::vector<std::string> lines;
  for (;;) {
    size_px = static_cast<int>(std::lround(static_cast<float>(size_units) * sy));
    if (size_px < 1) return;
    lines = text_.wrap(text.text, size_px, max_w_px, text.font);
    line_h = 0;
    for (const auto& l : lines) line_h = std::max(line_h, text_.measure_line(l, size_px, text.font).height);
    if (line_h == 0) line_h = text_.line_height(size_px, text.font);
    step_px = static_cast<int>(std::lround(static_cast<float>(line_h) * text.line_spacing));
    const int extra_lines = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
    const float block = static_cast<float>(line_h + extra_lines * step_px);
    // Without best fit the loop runs once. With it, the size stops at the lower limit even if the
    // block is still too tall. For avail 100, three lines with line_h 30 and step 36 take 102,
    // more than 100.5, so the next smaller size is tried; the half pixel forgives rounding.
    if (!text.best_fit || size_units <= smallest || block <= avail + 0.5f) break;
    --size_units;
  }
  // The loop asks whether one more line fits: with avail 70, line_h 20 and step 30, two lines take
  // 50 and three take 80, so two are kept.
  if (text.vertical_overflow == VerticalWrapMode::Truncate && lines.size() > 1) {
    // Whole lines only; the first line always shows.
    std::size_t keep = 1;
    while (keep < lines.size() && static_cast<float>(line_h + static_cast<int>(keep) * step_px) <= avail + 0.5f) ++keep;
    lines.resize(keep);
  }
  const int a = static_cast<int>(text.alignment);
  // The alignment counts row by row from the upper left: 5 gives align_x 2 and align_y 1, the
  // right end of the middle row.
  const int align_x = a % 3, align_y = a / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  // A thin outline never vanishes: a width of 0.2 at sy 1 rounds to 0 and is raised to 1 pixel.
  const int outline_px = text.outline_width > 0.0f ? std::max(1, static_cast<int>(std::lround(text.outline_width * sy))) : 0;

  // The key has to name whatever changes the pixels, because text_texture ignores its other
  // arguments on a hit. line_h is left out since it follows from font, size and lines. So is the
  // colour, which is applied through the vertices, letting a fading text keep its texture.
  std::string key = text.font + '|' + std::to_string(size_px) + '|' + std::to_string(step_px) + '|' + std::to_string(align_x) + '|' +
                    std::to_string(outline_px) + '|';
  for (const auto& l : lines) {
    key += l;
    key += '\n';
  }
  TextTexture* tt = text_texture(key, text.font, lines, size_px, line_h, step_px, align_x, outline_px);
  if (!tt || !tt->fill) return;

  // Block size in the rectangle's own units.
  const float bw = static_cast<float>(tt->width) / sx, bh = static_cast<float>(tt->height) / sy;
  const float x0 = align_x == 0 ? r.x : align_x == 1 ? r.x + (r.width - bw) * 0.5f : r.x + r.width - bw;
  // y1 is the block's top edge, with y growing upwards. In a rectangle from 0 to 100, a block 40
  // tall gets 100 when upper, 70 when middle and 40 when lower.
  const float y1 = align_y == 0 ? r.y + r.height : align_y == 1 ? r.y + (r.height + bh) * 0.5f : r.y + bh;
  const Affine2& m = rt.local_to_world();
  float x_left = x0, y_top = y1;
  // Unrotated text lands on whole pixels, so glyphs are copied 1:1 and stay crisp.
  if (m.b == 0.0f && m.c == 0.0f && m.a > 0.0f && m.d > 0.0f) {
    // The top left corner is snapped and the shift converted back to rectangle units. If p.x is
    // 10.3 and sx is 2, x_left moves by -0.15, which is -0.3 pixels. The y shift is subtracted
    // because window y points down.
    const Vec2 p = canvas.to_window_px(m.apply({x0, y1}));
    x_left += (std::round(p.x) - p.x) / sx;
    y_top -= (std::round(p.y) - p.y) / sy;
  }
  if (!apply_clip(canvas)) return;

  // The outline is submitted first so that the fill lies on top of it.
  if (tt->outline) {
    const float p = static_cast<float>(tt->pad);
    VertexStream o;
    const Color oc = text.outline_color.with_alpha(text.outline_color.a * group_alpha(text.node()));
    // The quad grows by the pad on every side, turned from pixels into units, so its glyphs line
    // up with those of the fill. v is 1 at the bottom because the first texture row is the top
    // one.
    quad(o, x_left - p / sx, y_top - bh - p / sy, x_left + bw + p / sx, y_top + p / sy, 0, 1, 1, 0, oc);
    for (auto& v : o) v.position = m.apply(v.position);
    submit(o, tt->outline, canvas);
  }
  VertexStream tris;
  quad(tris, x_left, y_top - bh, x_left + bw, y_top, 0, 1, 1, 0, c);
  for (auto& v : tris) v.position = m.apply(v.position);
  apply_mesh_modifiers(text.node(), tris);
  submit(tris, tt->fill, canvas);
}

void UiRenderer::evict_texts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    // At 120, a text last used in draw 100 survives draw 220 and goes in draw 221. Skipped frames
    // count too, as draw advances draw_count_ before anything else.
    if (draw_count_ - it->second.last_used > static_cast<std::uint64_t>(text_keep_draws)) {
      if (it->second.fill) SDL_DestroyTexture(it->second.fill);
      if (it->second.outline) SDL_DestroyTexture(it->second.outline);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
