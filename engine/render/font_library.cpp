#include "engine/render/font_library.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <system_error>
#include <unordered_map>

namespace engine {

namespace {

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
  return sans;
}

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
  if (const char* dir = std::getenv("CADENZA_FONT_DIR"); dir && *dir) search_dirs_.emplace_back(dir);
}

FontLibrary::~FontLibrary() {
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
  discovered_ = true;
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  open_.clear();

  auto dirs = search_dirs_;
  for (auto& d : standard_dirs()) dirs.push_back(d);
  // The first folder (in order) holding a file name wins.
  std::unordered_map<std::string, std::filesystem::path> by_name;
  for (const auto& dir : dirs) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    std::filesystem::recursive_directory_iterator it(
        dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      by_name.emplace(it->path().filename().string(), it->path());
    }
  }
  for (int f = 0; f < kFontFaceCount; ++f) {
    files_[f] = set_files_[f];
    if (files_[f].found()) continue;
    for (const auto& c : candidates(static_cast<FontFace>(f))) {
      if (auto it = by_name.find(c.file); it != by_name.end()) {
        files_[f] = {it->second, c.index};
        break;
      }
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
  return f.found() ? f : files_[0];
}

TTF_Font* FontLibrary::font(FontFace face, int size_px, int outline_px) {
  if (!discovered_) discover();
  if (size_px < 1) size_px = 1;
  const auto key = std::make_tuple(static_cast<int>(face), size_px, outline_px);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  const auto& file = face_file(face);
  TTF_Font* font = nullptr;
  if (file.found()) {
    font = TTF_OpenFontIndex(file.path.c_str(), size_px, file.index);
    if (!font) spdlog::error("cannot open font {}: {}", file.path.string(), TTF_GetError());
  }
  if (font) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline_px > 0) TTF_SetFontOutline(font, outline_px);
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
  }
  open_[key] = font;  // a failure is remembered too, so it is logged once
  return font;
}

}  // namespace engine
