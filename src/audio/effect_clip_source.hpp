#pragma once
// Where the sound manager finds its effect clips: the asset-package files carrying a label.
// PackLabelScanner reads the content pack's packages/ folder and its labels.json files
// ({"<file name without extension>": [labels], "*": [labels of every file in that folder]}).
// AssetsLabelIndex asks the asset-package module's index instead; the sound manager uses it
// whenever an engine::Assets exists, and the scanner otherwise (tools, tests).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cadenza {

struct LabelledFile {
  std::string address;  // path under packages/ without extension: "Sound/金币获得"
  std::filesystem::path file;
};

class EffectClipSource {
 public:
  virtual ~EffectClipSource() = default;
  // The files carrying `label`, in address order.
  virtual std::vector<LabelledFile> FilesWithLabel(std::string_view label) const = 0;
};

// The label index of the running asset-package module (engine::Assets).
class AssetsLabelIndex final : public EffectClipSource {
 public:
  std::vector<LabelledFile> FilesWithLabel(std::string_view label) const override;
};

class PackLabelScanner final : public EffectClipSource {
 public:
  explicit PackLabelScanner(std::filesystem::path packages_dir) : dir_(std::move(packages_dir)) {}
  // packages/ of the pack engine::locate_content_pack() finds.
  static std::filesystem::path DefaultPackagesDir();

  std::vector<LabelledFile> FilesWithLabel(std::string_view label) const override;

 private:
  std::filesystem::path dir_;
};

}  // namespace cadenza
