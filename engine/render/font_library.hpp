#pragma once
// Finds the font files for each face at run time and opens them at the sizes asked for.
// Search order: files set with set_face_file, then the folders added with add_search_dir
// (CADENZA_FONT_DIR first when set), then the standard font folders.
// Font keys (a Text's `font`) name a family per face: the content pack's font list maps each key
// to a family and style with fallbacks ("Noto Sans CJK SC" Bold, then "Noto Sans:Bold", ...);
// a face a key does not cover uses the default file. Main thread only.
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

  // A font of `face` at `size_px` pixels (72 dpi points), with `outline_px` of outline, for font
  // key `key` (empty: the defaults); owned here, null when no file could be opened.
  TTF_Font* font(FontFace face, int size_px, int outline_px = 0, const std::string& key = {});

  // Font keys.
  struct Family {
    std::string family;  // "Noto Sans CJK SC"
    std::string style;   // "Regular", "Bold"
  };
  // The first family of each face (by name: CJK, Thai, else Sans) serves that face for `key`.
  void add_font_key(const std::string& key, const std::vector<Family>& families);
  // Reads a font list file ({"key": {"family", "style", "fallback": ["Family:Style", ...]}}).
  // False (logged) when it cannot be read; keys read before an error stay.
  bool load_font_list(const std::filesystem::path& file);
  // The file for a face under a key (the default when the key does not name that face).
  const FontFile& key_face_file(const std::string& key, FontFace face);
  // The installed file of a family and style, or an empty FontFile.
  FontFile find_family(const Family& family);

 private:
  void discover();

  bool discovered_ = false;
  std::vector<std::filesystem::path> search_dirs_;
  std::array<FontFile, kFontFaceCount> set_files_{};
  std::array<FontFile, kFontFaceCount> files_{};
  std::map<std::string, std::filesystem::path> by_name_;  // file name → first path found
  std::map<std::string, std::vector<Family>> key_families_;
  std::map<std::string, std::array<FontFile, kFontFaceCount>> key_files_;
  std::map<std::tuple<std::string, int, int, int>, TTF_Font*> open_;
};

}  // namespace engine
