#pragma once
// Draws the UI trees of the current and persistent scenes with an SDL renderer: every canvas in
// draw order, depth-first, later siblings on top. Images and texts become triangle lists in
// canvas units (so rotation, scale and mesh modifiers apply), are mapped to window pixels and
// drawn with SDL_RenderGeometry. RectMask clips descendants (nested masks intersect).
// Text blocks are rasterised once and kept as textures while they stay in use.
// Main thread only; the renderer's output size must be the Device screen size.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/text_engine.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/ui/mesh.hpp"

namespace engine {

class Engine;
class Node;
class Canvas;
class Image;
class Text;

class UiRenderer {
 public:
  UiRenderer(SDL_Renderer* renderer, TextEngine& text);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Clears to `clear_color` and draws every canvas; does not present. With `skip_unchanged`, a
  // frame that would draw exactly what the last drawn frame drew is not drawn (false).
  bool draw(Engine& engine, bool skip_unchanged = false);
  Color clear_color = Color::black();

  TextureCache& textures() { return textures_; }
  // Text blocks currently held as textures, and how many were rasterised so far.
  std::size_t cached_texts() const { return texts_.size(); }
  std::uint64_t text_rasterisations() const { return text_rasterisations_; }
  // Text textures unused for this many draws are dropped.
  int text_keep_draws = 120;

  // Geometry builders (canvas units, y up), public for tests.
  static void build_image(const Image& image, int texture_w, int texture_h, VertexStream& out);

 private:
  struct TextTexture {
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    int width = 0;  // pixels, without the outline's pad
    int height = 0;
    int pad = 0;
    std::uint64_t last_used = 0;
  };

  void draw_node(Node& node, Canvas& canvas);
  void draw_image(Image& image, Canvas& canvas);
  void draw_text(Text& text, Canvas& canvas);
  // One draw of the frame: triangles of frame_verts_ with a texture (or none) and a clip.
  struct Command {
    SDL_Texture* texture = nullptr;
    std::size_t first = 0, count = 0;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipped = false;
  };
  void submit(const VertexStream& tris, SDL_Texture* texture, Canvas& canvas);
  void execute(const Command& c);
  bool apply_clip(Canvas& canvas);
  TextTexture* text_texture(const std::string& key, const std::string& font_key,
                            const std::vector<std::string>& lines, int size_px,
                            int line_h, int step_px, int align_x, int outline_px);
  void evict_texts();

  SDL_Renderer* renderer_;
  TextEngine& text_;
  TextureCache textures_;
  std::unordered_map<std::string, TextTexture> texts_;
  std::uint64_t draw_count_ = 0;
  std::uint64_t text_rasterisations_ = 0;
  std::vector<Rect> clips_;  // canvas units; the back is the current clip
  std::vector<SDL_Vertex> frame_verts_;  // the frame's vertices, window pixels
  std::vector<Command> commands_;
  bool clipped_ = false;  // the clip apply_clip set for the next submits
  SDL_Rect clip_{0, 0, 0, 0};
  std::uint64_t last_signature_ = 0;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine
