#pragma once
// A fresh folder under the system temporary folder, removed with everything in it when the
// fixture goes away.
#include <filesystem>
#include <string>
#include <string_view>

namespace cadenza::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

  // Writes `bytes` to path()/relative, creating folders; returns the full path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
  // The whole file, or "" when it cannot be read.
  static std::string read(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
};

}  // namespace cadenza::test
