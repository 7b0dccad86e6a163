#pragma once
// The content pack on disk: built-in resources by path, asset-package assets by address with
// labels, and the folder the content server serves.
//
//   <root>/resources/<path>.<ext>   loaded by path without extension ("TableTool/allInOne")
//   <root>/packages/<path>.<ext>    addressed by path without extension; labels from labels.json
//   <root>/web/                     served content; its file:// URL is the default base address
//
// labels.json (any folder of packages/): {"<file name without extension>": ["Label", ...],
// "*": [...labels of every file in this folder, not of subfolders]}.
//
// Paths given by callers are relative and '/' separated; ones that climb out of the pack ("..")
// or are absolute are refused. Read-only after construction; any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The folder holding the running executable.
std::filesystem::path executable_dir();

// Finds the pack root: `configured` when not empty, else $CADENZA_CONTENT_DIR, else the first
// "content/pack" folder found walking up from the executable's folder, then from the current
// folder, else the pack folder the build was configured with (build_content_pack_dir()).
// Nothing when none exists.
std::optional<std::filesystem::path> locate_content_pack(const std::filesystem::path& configured = {});
// The pack folder given at configure time (CMake's CADENZA_PACK_DIR, by default the source
// tree's content/pack), so a build folder outside the source tree still finds it.
std::filesystem::path build_content_pack_dir();
// What locate_content_pack() looked for and how to point it at a pack, for the error a caller
// reports when it found none.
std::string content_pack_not_found_message();
// The first "<dir>/content/pack" folder for `start` and each folder above it.
std::optional<std::filesystem::path> find_pack_above(const std::filesystem::path& start);

struct PackageEntry {
  std::string address;              // "Sound/click"
  std::filesystem::path file;       // full path
  std::vector<std::string> labels;  // sorted, unique
};

class ContentPack {
 public:
  explicit ContentPack(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path resources_dir() const { return root_ / "resources"; }
  std::filesystem::path packages_dir() const { return root_ / "packages"; }
  std::filesystem::path web_dir() const { return root_ / "web"; }
  // "file:///.../web/" (with the trailing slash, so relative addresses append).
  std::string web_base_url() const;

  // Built-in resources.
  std::optional<std::filesystem::path> resource_file(std::string_view path) const;
  std::optional<std::string> load_resource(std::string_view path) const;  // bytes (text is UTF-8)
  // Every resource path (without extension) under `folder` ("" for all), sorted.
  std::vector<std::string> resource_paths(std::string_view folder = {}) const;

  // Asset packages.
  const PackageEntry* find_package(std::string_view address) const;
  const std::vector<PackageEntry>& packages() const { return packages_; }  // sorted by address
  bool has_label(std::string_view label) const;

  // A sprite texture key to a file: "res:<path>" (built-in resource), "pkg:<address>"
  // (package asset), "file:<absolute path>" (a downloaded file); a bare key is tried as a
  // resource path, then as a package address.
  std::optional<std::filesystem::path> resolve_texture_key(std::string_view key) const;

 private:
  void index_packages();

  std::filesystem::path root_;
  std::vector<PackageEntry> packages_;
};

// Lower-level helper shared with the package index: the file under `dir` named `path` with any
// extension (or exactly `path`), refusing paths that leave `dir`.
std::optional<std::filesystem::path> find_without_extension(const std::filesystem::path& dir,
                                                            std::string_view path);

}  // namespace engine
