/*
 * Finds font files for each face and font key, and opens them on demand at a given size and
 * outline. Setters only record what is wanted and clear discovered_; the next lookup runs
 * discover(), which rescans the folders, resolves faces and keys to files and closes the fonts
 * opened so far. font() then caches each opened font until the next scan or the destructor.
 */
#include "engine/render/font_library.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// index picks a face inside a collection file; a file with a single face uses 0.
struct Candidate {
  const char* file;
  int index;
};

// Preferred files per face, best first. The CJK collection holds JP, KR, SC, TC, HK in that
// order; index 2 is Simplified Chinese.
const std::vector<Candidate>& candidates(FontFace face) {
  static const std::vector<Candidate> sans = {
      {"NotoSans-Regular.ttf", 0}, {"DejaVuSans.ttf", 0}, {"LiberationSans-Regular.ttf", 0}};
  static const std::vector<Candidate> cjk = {{"NotoSansCJK-Regular.ttc", 2},
                                              {"NotoSansCJKsc-Regular.otf", 0},
                                              {"NotoSansSC-Regular.otf", 0},
                                              {"wqy-microhei.ttc", 0},
                                              {"wqy-zenhei.ttc", 0}};
  static const std::vector<Candidate> thai = {
      {"NotoSansThai-Regular.ttf", 0}, {"NotoLoopedThai-Regular.ttf", 0}, {"Garuda.ttf", 0}};
  switch (face) {
    case FontFace::CJK: return cjk;
    case FontFace::Thai: return thai;
    case FontFace::Sans: break;
  }
  // Sans sits outside the switch so that an unexpected value also gets a list.
  return sans;
}

// Chooses the slot by substring alone: "Noto Sans CJK SC" goes to CJK, while "Garuda" holds
// neither word and goes to Sans.
FontFace face_of_family(const std::string& family) {
  if (family.find("CJK") != std::string::npos) return FontFace::CJK;
  if (family.find("Thai") != std::string::npos) return FontFace::Thai;
  return FontFace::Sans;
}

// The home folders come first, so a user's copy of a font wins over the system's copy with the
// same file name.
std::vector<std::filesystem::path> standard_dirs() {
  std::vector<std::filesystem::path> dirs;
  if (const char* home = std::getenv("HOME")) {
    dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    dirs.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  dirs.emplace_back("/usr/local/share/fonts");
  dirs.emplace_back("/usr/share/fonts");
  return dirs;
}

}  // namespace

FontLibrary::FontLibrary() {
  if (TTF_Init() != 0) spdlog::error("TTF_Init failed: {}", TTF_GetError());
  // Added in the constructor, so this folder is searched before those from add_search_dir() and
  // the standard ones.
  if (const char* dir = std::getenv("CADENZA_FONT_DIR"); dir && *dir) search_dirs_.emplace_back(dir);
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed while SDL_ttf is still initialised. Null entries are remembered failures.
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  TTF_Quit();
}

void FontLibrary::set_face_file(FontFace face, FontFile file) {
  set_files_[static_cast<int>(face)] = std::move(file);
  discovered_ = false;
}

void FontLibrary::add_search_dir(std::filesystem::path dir) {
  search_dirs_.push_back(std::move(dir));
  discovered_ = false;
}

void FontLibrary::discover() {
  // Set before the work starts, because find_family(), called below, runs discover() itself while
  // the flag is false and would recurse without end.
  discovered_ = true;
  // Pointers handed out by font() earlier are dangling after this, so callers must ask again after
  // changing a face file, folder or font key.
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  open_.clear();

  auto dirs = search_dirs_;
  for (auto& d : standard_dirs()) dirs.push_back(d);
  // The first folder (in order) holding a file name wins.
  by_name_.clear();
  auto& by_name = by_name_;
  for (const auto& dir : dirs) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    std::filesystem::recursive_directory_iterator it(
        dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
    // A walk error ends this folder only and keeps what was found. A failed file test skips just
    // that entry, since increment() resets ec before the loop checks it.
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // emplace() does not overwrite, which is what makes the first folder win.
      by_name.emplace(it->path().filename().string(), it->path());
    }
  }
  for (int f = 0; f < kFontFaceCount; ++f) {
    // A file set by hand goes before the candidates. Among candidates the list order decides, not
    // the folder: NotoSans-Regular.ttf in a system folder beats DejaVuSans.ttf in the home folder.
    files_[f] = set_files_[f];
    if (files_[f].found()) continue;
    for (const auto& c : candidates(static_cast<FontFace>(f))) {
      if (auto it = by_name.find(c.file); it != by_name.end()) {
        files_[f] = {it->second, c.index};
        break;
      }
    }
  }
  // Resolved after the scan, as find_family() looks names up in by_name_.
  key_files_.clear();
  for (const auto& [key, families] : key_families_) {
    auto& files = key_files_[key];
    for (const auto& fam : families) {
      const int face = static_cast<int>(face_of_family(fam.family));
      // The first installed family fills a face's slot; later families for that face are passed
      // over, while a missing one lets the next try.
      if (files[face].found()) continue;
      files[face] = find_family(fam);
      if (!files[face].found()) spdlog::warn("font '{}': {} {} is not installed", key, fam.family, fam.style);
    }
  }
  for (int f = 0; f < kFontFaceCount; ++f) {
    const auto face = static_cast<FontFace>(f);
    if (files_[f].found())
      spdlog::debug("font {}: {} #{}", face_name(face), files_[f].path.string(), files_[f].index);
    else if (face != FontFace::Sans && files_[0].found())
      spdlog::warn("no font for {} text found; using the Sans face", face_name(face));
    else
      spdlog::error("no font for {} text found in the font folders", face_name(face));
  }
}

const FontFile& FontLibrary::face_file(FontFace face) {
  if (!discovered_) discover();
  const auto& f = files_[static_cast<int>(face)];
  // A face without a file borrows the Sans file. That may be missing too, so callers check
  // found().
  return f.found() ? f : files_[0];
}

const FontFile& FontLibrary::key_face_file(const std::string& key, FontFace face) {
  if (!discovered_) discover();
  if (!key.empty()) {
    // A key that has no file for this face falls through to the general face file.
    if (auto it = key_files_.find(key); it != key_files_.end() && it->second[static_cast<int>(face)].found())
      return it->second[static_cast<int>(face)];
  }
  return face_file(face);
}

void FontLibrary::add_font_key(const std::string& key, const std::vector<Family>& families) {
  // Adding a key again replaces its whole family list.
  key_families_[key] = families;
  discovered_ = false;
}

bool FontLibrary::load_font_list(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    spdlog::warn("font list {} cannot be read", file.string());
    return false;
  }
  // Parsing with exceptions off gives a discarded value on bad JSON, checked below.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    spdlog::error("font list {} is not a JSON object", file.string());
    return false;
  }
  for (const auto& [key, entry] : doc.items()) {
    if (!entry.is_object() || !entry.contains("family") || !entry["family"].is_string()) {
      spdlog::warn("font list {}: entry '{}' has no family; skipped", file.string(), key);
      continue;
    }
    std::vector<Family> families;
    families.push_back({entry["family"].get<std::string>(), entry.value("style", std::string("Regular"))});
    if (auto fb = entry.find("fallback"); fb != entry.end() && fb->is_array()) {
      for (const auto& f : *fb) {
        if (!f.is_string()) continue;
        const auto text = f.get<std::string>();
        const auto colon = text.find(':');
        // "Noto Sans CJK SC:Bold" splits into family "Noto Sans CJK SC" and style "Bold". Without
        // a colon, substr(0, npos) takes the whole text and the style is "Regular".
        families.push_back({text.substr(0, colon), colon == std::string::npos ? "Regular" : text.substr(colon + 1)});
      }
    }
    add_font_key(key, families);
  }
  // Skipped entries do not count as failure; false means the file could not be read or is not an
  // object.
  return true;
}

FontFile FontLibrary::find_family(const Family& fam) {
  if (!discovered_) discover();
  // The CJK families live in one collection per weight; the face index picks the region.
  static const std::map<std::string, int> cjk = {
      {"Noto Sans CJK JP", 0},      {"Noto Sans CJK KR", 1},      {"Noto Sans CJK SC", 2},
      {"Noto Sans CJK TC", 3},      {"Noto Sans CJK HK", 4},      {"Noto Sans Mono CJK JP", 5},
      {"Noto Sans Mono CJK KR", 6}, {"Noto Sans Mono CJK SC", 7}, {"Noto Sans Mono CJK TC", 8},
      {"Noto Sans Mono CJK HK", 9}};
  if (auto c = cjk.find(fam.family); c != cjk.end()) {
    if (auto it = by_name_.find("NotoSansCJK-" + fam.style + ".ttc"); it != by_name_.end()) return {it->second, c->second};
    return {};
  }
  std::string base;
  // File names drop the spaces: "Noto Sans" with "Regular" is looked up as NotoSans-Regular.ttf,
  // then as NotoSans-Regular.otf.
  for (char c : fam.family)
    if (c != ' ') base.push_back(c);
  for (const char* ext : {".ttf", ".otf"})
    if (auto it = by_name_.find(base + "-" + fam.style + ext); it != by_name_.end()) return {it->second, 0};
  return {};
}

// The library owns the returned font, so callers must not close it. Null means no file was found
// or it could not be opened.
TTF_Font* FontLibrary::font(FontFace face, int size_px, int outline_px, const std::string& font_key) {
  if (!discovered_) discover();
  if (size_px < 1) size_px = 1;
  const bool keyed = !font_key.empty() && key_files_.count(font_key) != 0;
  // An unknown font key is stored as an empty one, so it shares the plain face's cached font
  // instead of opening the file again.
  const auto key = std::make_tuple(keyed ? font_key : std::string(), static_cast<int>(face), size_px, outline_px);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  const auto& file = keyed ? key_face_file(font_key, face) : face_file(face);
  TTF_Font* font = nullptr;
  if (file.found()) {
    font = TTF_OpenFontIndex(file.path.c_str(), size_px, file.index);
    if (!font) spdlog::error("cannot open font {}: {}", file.path.string(), TTF_GetError());
  }
  if (font) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The outline is a setting of the font object itself, hence outline_px in the cache key:
    // outlined and plain text use separate fonts.
    if (outline_px > 0) TTF_SetFontOutline(font, outline_px);
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
  }
  open_[key] = font;  // a failure is remembered too, so it is logged once
  return font;
}

}  // namespace engine
