/*
 * Lists the package files that carry a label, from one of two places. AssetsLabelIndex filters the
 * entries of the loaded pack; PackLabelScanner walks the folder tree on disk and matches each file
 * against the labels.json beside it. Both give pairs of address and file, and report a missing
 * source as an empty list, not an exception.
 */
#include "src/audio/effect_clip_source.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include <spdlog/spdlog.h>

namespace cadenza {

namespace fs = std::filesystem;

fs::path PackLabelScanner::DefaultPackagesDir() {
  if (auto pack = engine::locate_content_pack()) return *pack / "packages";
  // A relative path, so this fallback depends on the process's working directory.
  return "content/pack/packages";
}

namespace {

// labels.json of one folder: file stem → labels, "*" → labels of all. Bad files are logged.
std::map<std::string, std::vector<std::string>> read_labels(const fs::path& file) {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(file);
  // A folder without labels.json is normal and is not logged; only a file that opens but does not
  // hold an object is an error.
  if (!in) return out;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    spdlog::error("labels file \"{}\" is not a JSON object; its folder has no labels", file.string());
    return out;
  }
  for (auto& [key, value] : j.items()) {
    // Entries of the wrong kind are skipped one by one, so a bad value does not cost the folder
    // its other labels.
    if (!value.is_array()) continue;
    for (auto& label : value)
      if (label.is_string()) out[key].push_back(label.get<std::string>());
  }
  return out;
}

bool contains(const std::vector<std::string>& labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}  // namespace

std::vector<LabelledFile> AssetsLabelIndex::FilesWithLabel(std::string_view label) const {
  std::vector<LabelledFile> out;
  if (!engine::Assets::exists()) return out;
  for (const engine::PackageEntry& e : engine::Assets::get().pack().packages())
    if (contains(e.labels, label)) out.push_back({e.address, e.file});
  return out;  // the index is sorted by address
}

std::vector<LabelledFile> PackLabelScanner::FilesWithLabel(std::string_view label) const {
  std::vector<LabelledFile> out;
  std::error_code ec;
  if (!fs::is_directory(dir_, ec)) {
    spdlog::warn("asset packages folder \"{}\" not found", dir_.string());
    return out;
  }
  std::map<fs::path, std::map<std::string, std::vector<std::string>>> folders;
  // The error_code forms keep the walk from throwing. A failed step ends it, and the files found
  // so far are still returned.
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().filename() == "labels.json") continue;
    const fs::path folder = it->path().parent_path();
    auto found = folders.find(folder);
    // labels.json is read once per folder, when its first file turns up; a folder without labels
    // is remembered too, as an empty map.
    if (found == folders.end()) found = folders.emplace(folder, read_labels(folder / "labels.json")).first;
    const auto& labels = found->second;
    const std::string stem = it->path().stem().string();
    auto own = labels.find(stem);
    auto all = labels.find("*");
    // Labels are looked up by the file's direct parent, so "*" does not reach files in subfolders.
    if ((own != labels.end() && contains(own->second, label)) ||
        (all != labels.end() && contains(all->second, label))) {
      fs::path rel = fs::relative(it->path(), dir_, ec);
      // Sound/coin.wav gets the address "Sound/coin", with forward slashes on every platform.
      // Files differing only in extension share one address and are both listed.
      out.push_back({(rel.parent_path() / stem).generic_string(), it->path()});
    }
  }
  // Directory order is unspecified, so the address order promised by the interface has to be made
  // here.
  std::sort(out.begin(), out.end(),
            [](const LabelledFile& a, const LabelledFile& b) { return a.address < b.address; });
  return out;
}

}  // namespace cadenza
