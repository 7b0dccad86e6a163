#pragma once
// Finds the font files for each face at run time and opens them at the sizes asked for.
// Search order: files set with set_face_file, then the folders added with add_search_dir
// (CADENZA_FONT_DIR first when set), then the standard font folders. Main thread only.
#include <SDL_ttf.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/script_runs.hpp"

namespace engine {

struct FontFile {
  std::filesystem::path path;
  int index = 0;  // face index inside a collection (.ttc)
  bool found() const { return !path.empty(); }
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Where fonts come from.
  void set_face_file(FontFace face, FontFile file);
  void add_search_dir(std::filesystem::path dir);
  // The file used for a face; a face with no file of its own falls back to Sans.
  const FontFile& face_file(FontFace face);

  // A font of `face` at `size_px` pixels (72 dpi points), with `outline_px` of outline; owned
  // here, null when no file could be opened.
  TTF_Font* font(FontFace face, int size_px, int outline_px = 0);

 private:
  void discover();

  bool discovered_ = false;
  std::vector<std::filesystem::path> search_dirs_;
  std::array<FontFile, kFontFaceCount> set_files_{};
  std::array<FontFile, kFontFaceCount> files_{};
  std::map<std::tuple<int, int, int>, TTF_Font*> open_;
};

}  // namespace engine
