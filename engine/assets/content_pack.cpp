/*
 * Locates the content pack on disk and maps extension-free names to its files. Package files are
 * indexed once, when a ContentPack is built, into a list sorted by address that later lookups
 * search; resources are looked up on disk at each call. Texture keys draw on both, with a prefix
 * choosing the source. Missing files come back as empty results rather than exceptions.
 */
#include "engine/assets/content_pack.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Keeps lookups inside their base folder. A ".." part is refused even where the path would stay
// inside, as in "a/../b", while a name such as "a..b" passes because whole parts are compared.
bool safe_relative(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  fs::path p{std::string(path)};
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}

// With base "/p", the file "/p/Sound/click.ogg" gives "Sound/click". Only the last extension goes,
// so "a.b.ogg" becomes "a.b".
std::string relative_without_extension(const fs::path& file, const fs::path& base) {
  fs::path rel = file.lexically_relative(base);
  rel.replace_extension();
  return rel.generic_string();
}

std::string percent_encode_path(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 character becomes several escapes; a space, 0x20, becomes
  // "%20". The unsigned type matters: a negative char would be invalid for isalnum and would index
  // outside the hex digits.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::optional<fs::path> find_pack_above(const fs::path& start) {
  std::error_code ec;
  for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
    fs::path candidate = dir / "content" / "pack";
    if (fs::is_directory(candidate, ec)) return candidate;
    // The root folder is its own parent, so without this check the loop would never end.
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

fs::path executable_dir() {
  std::error_code ec;
  // /proc/self/exe is a Linux link to the running program; where it cannot be read, the working
  // directory stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// Tries the configured folder, the environment, the folders above the program, those above the
// working directory, and last the build's folder. A configured or environment folder that does not
// exist ends the search, so a mistyped setting is reported instead of being hidden by another
// pack.
std::optional<fs::path> locate_content_pack(const fs::path& configured) {
  std::error_code ec;
  if (!configured.empty()) {
    if (fs::is_directory(configured, ec)) return configured;
    spdlog::error("content pack folder {} does not exist", configured.string());
    return std::nullopt;
  }
  if (const char* env = std::getenv("CADENZA_CONTENT_DIR"); env && *env) {
    if (fs::is_directory(env, ec)) return fs::path(env);
    spdlog::error("CADENZA_CONTENT_DIR={} is not a folder", env);
    return std::nullopt;
  }
  if (auto p = find_pack_above(executable_dir())) return p;
  if (auto p = find_pack_above(fs::current_path(ec))) return p;
  if (fs::path built = build_content_pack_dir(); !built.empty() && fs::is_directory(built, ec)) return built;
  return std::nullopt;
}

fs::path build_content_pack_dir() {
#ifdef CADENZA_BUILD_CONTENT_DIR
  return fs::path(CADENZA_BUILD_CONTENT_DIR);
#else
  // An empty path tells locate_content_pack() to skip this step.
  return {};
#endif
}

std::string content_pack_not_found_message() {
  std::error_code ec;
  const char* env = std::getenv("CADENZA_CONTENT_DIR");
  std::string text = "no content pack found: ";
  text += env && *env ? "CADENZA_CONTENT_DIR=" + std::string(env) + " is not a folder"
                      : "CADENZA_CONTENT_DIR is not set, no content/pack folder above " +
                            executable_dir().string() + " or " + fs::current_path(ec).string() +
                            ", and the build's pack folder " + build_content_pack_dir().string() +
                            " does not exist";
  text += "; set CADENZA_CONTENT_DIR to the pack folder, or configure the build with -DCADENZA_PACK_DIR=<folder>";
  return text;
}

// An exact file name wins; otherwise the file in that folder whose stem equals the last part is
// taken. "Sound/click" finds click.ogg before click.wav, because the smallest file name is kept
// whatever order the folder is listed in.
std::optional<fs::path> find_without_extension(const fs::path& dir, std::string_view path) {
  if (!safe_relative(path)) return std::nullopt;
  std::error_code ec;
  fs::path wanted = dir / fs::path(std::string(path));
  if (fs::is_regular_file(wanted, ec)) return wanted;
  fs::path folder = wanted.parent_path();
  std::string stem = wanted.filename().string();
  std::optional<fs::path> best;
  // A missing folder sets ec, so the loop body never runs and the result is empty.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& f = it->path();
    if (f.stem().string() != stem || f.filename() == "labels.json") continue;
    if (!best || f.filename() < best->filename()) best = f;  // stable choice when several exist
  }
  return best;
}

ContentPack::ContentPack(fs::path root) : root_(std::move(root)) { index_packages(); }

std::string ContentPack::web_base_url() const {
  std::error_code ec;
  fs::path abs = fs::absolute(web_dir(), ec);
  // The path is made absolute for the file URL, and the closing slash lets callers append a
  // relative name directly.
  return "file://" + percent_encode_path(abs.lexically_normal().generic_string()) + "/";
}

std::optional<fs::path> ContentPack::resource_file(std::string_view path) const {
  return find_without_extension(resources_dir(), path);
}

// A missing or unreadable file gives no value, while an empty file gives an empty string, so
// callers can tell them apart.
std::optional<std::string> ContentPack::load_resource(std::string_view path) const {
  auto file = resource_file(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Paths are relative to the resources folder even when a subfolder is asked for, so each can be
// passed to load_resource(). An empty folder name lists everything, but "/" is stripped to nothing
// and then refused, giving an empty list.
std::vector<std::string> ContentPack::resource_paths(std::string_view folder) const {
  std::vector<std::string> out;
  fs::path base = resources_dir();
  fs::path start = base;
  if (!folder.empty()) {
    std::string f(folder);
    while (!f.empty() && f.back() == '/') f.pop_back();
    if (!safe_relative(f)) return out;
    start = base / f;
  }
  std::error_code ec;
  if (!fs::is_directory(start, ec)) return out;
  for (fs::recursive_directory_iterator it(start, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(relative_without_extension(it->path(), base));
  std::sort(out.begin(), out.end());
  // click.ogg and click.wav both yield "click"; sorting put them side by side, so one remains.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void ContentPack::index_packages() {
  fs::path base = packages_dir();
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return;
  // Labels per folder: file stem -> labels, plus "*".
  std::map<fs::path, std::map<std::string, std::vector<std::string>>> folder_labels;
  // Files are gathered first and labelled afterwards, because a folder may be listed with
  // labels.json after the files it describes.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (it->path().filename() != "labels.json") {
      files.push_back(it->path());
      continue;
    }
    std::ifstream in(it->path());
    // With exceptions off, a syntax error yields a discarded value, so one bad labels file does
    // not stop the indexing.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      spdlog::error("labels file {} is not a JSON object; its labels are ignored", it->path().string());
      continue;
    }
    auto& table = folder_labels[it->path().parent_path()];
    for (auto& [name, labels] : json.items()) {
      if (!labels.is_array()) continue;
      for (auto& l : labels)
        if (l.is_string()) table[name].push_back(l.get<std::string>());
    }
  }
  for (auto& file : files) {
    PackageEntry e{relative_without_extension(file, base), file, {}};
    if (auto it = folder_labels.find(file.parent_path()); it != folder_labels.end()) {
      // Labels under "*" join those under the file's own stem, and the set removes repeats and
      // sorts them: "*" with [ui] and "click" with [sfx, ui] give click the labels sfx, ui. A
      // labels file covers its own folder, not subfolders.
      std::set<std::string> labels;
      if (auto l = it->second.find("*"); l != it->second.end()) labels.insert(l->second.begin(), l->second.end());
      if (auto l = it->second.find(file.stem().string()); l != it->second.end())
        labels.insert(l->second.begin(), l->second.end());
      e.labels.assign(labels.begin(), labels.end());
    }
    packages_.push_back(std::move(e));
  }
  // find_package() relies on this address order for its binary search; the file order within an
  // address decides which duplicate is kept.
  std::sort(packages_.begin(), packages_.end(), [](auto& a, auto& b) {
    return a.address != b.address ? a.address < b.address : a.file < b.file;
  });
  // Two files differing only by extension share an address; the first (by file name) wins.
  packages_.erase(std::unique(packages_.begin(), packages_.end(),
                              [](auto& a, auto& b) { return a.address == b.address; }),
                  packages_.end());
}

const PackageEntry* ContentPack::find_package(std::string_view address) const {
  auto it = std::lower_bound(packages_.begin(), packages_.end(), address,
                             [](const PackageEntry& e, std::string_view a) { return e.address < a; });
  // lower_bound gives the first address not less than the wanted one, which may be a different
  // address or the end, so both are checked.
  return it != packages_.end() && it->address == address ? &*it : nullptr;
}

bool ContentPack::has_label(std::string_view label) const {
  for (auto& e : packages_)
    if (std::find(e.labels.begin(), e.labels.end(), label) != e.labels.end()) return true;
  return false;
}

// A prefixed key is looked up in its own source only. A bare key tries the resources first, so a
// resource hides a package asset of the same name.
std::optional<fs::path> ContentPack::resolve_texture_key(std::string_view key) const {
  if (key.starts_with("res:")) return resource_file(key.substr(4));
  if (key.starts_with("pkg:")) {
    const PackageEntry* e = find_package(key.substr(4));
    return e ? std::optional<fs::path>(e->file) : std::nullopt;
  }
  if (key.starts_with("file:")) {
    fs::path p{std::string(key.substr(5))};
    std::error_code ec;
    // Relative paths are refused, so the result does not depend on the working directory.
    return p.is_absolute() && fs::is_regular_file(p, ec) ? std::optional<fs::path>(p) : std::nullopt;
  }
  if (auto r = resource_file(key)) return r;
  const PackageEntry* e = find_package(key);
  return e ? std::optional<fs::path>(e->file) : std::nullopt;
}

}  // namespace engine
