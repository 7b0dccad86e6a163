#pragma once
// Per-song content addresses: where a song's audio, chart and cover come from. `Http` is a web
// address (relative catalogue addresses are resolved against the content base address) with a
// file cache under the data folder; `Local` is an asset-package address. Built once per song by
// the catalogue. Main thread only (address resolution reads the data tables).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadenza {

class MusicInfo;

enum class AddressType : int { Http = 0, Local = 1 };

// Cache folders under the data folder.
inline constexpr std::string_view kClipCacheFolder = "/Download/bgm/";
inline constexpr std::string_view kJsonCacheFolder = "/Download/json/";
inline constexpr std::string_view kCoverCacheFolder = "/Download/fm/";

// The content base address: the setting "content_base_url", else the file:// URL of the current
// content pack's web/ folder, else "" (no pack). Always ends with "/" when not empty.
std::string ContentBaseUrl();
// `address` unchanged when it has a scheme ("http://", "file://", ...), else base + address.
std::string ResolveContentUrl(std::string_view address, std::string_view base);
// The last "/"-separated segment.
std::string LastSegment(std::string_view address);
// Data folder + folder + file name.
std::string CachePathFor(const std::filesystem::path& dataDir, std::string_view folder, std::string_view fileName);

class MusicClipInfo {
 public:
  MusicClipInfo() = default;
  // File name = the last segment of musicFile; resolved with table localClip (see Resolve).
  MusicClipInfo(const MusicInfo& info, std::string_view aaLabel, const std::filesystem::path& dataDir,
                std::string_view baseUrl);

  AddressType addressType = AddressType::Http;
  std::string MusicId;
  std::string HttpPath;
  std::string CachePath;
  std::string AddressablePath;
  std::optional<std::chrono::system_clock::time_point> CreateTime;  // of the cached file (UTC)
};

class MusicJsonInfo {
 public:
  MusicJsonInfo() = default;
  // File name = the part of json_qvdr's last segment before its first "." + ".json".
  MusicJsonInfo(const MusicInfo& info, std::string_view aaLabel, const std::filesystem::path& dataDir,
                std::string_view baseUrl);

  std::string MusicId;
  AddressType addressType = AddressType::Http;
  std::string HttpPath;
  std::string LocalPath;
  std::string CachePath;
};

class CoverInfo {
 public:
  CoverInfo() = default;
  CoverInfo(const MusicInfo& info, const std::filesystem::path& dataDir, std::string_view baseUrl);

  AddressType addressType = AddressType::Http;  // always Http
  std::string CachePath;
  std::string HttpPath;
  std::string MusicId;
};

// Address resolution against a table row (labels and LoadPath): nullopt means Http (no row, or
// the row's labels hold neither "All" nor `aaLabel`); otherwise the asset address, with the
// first occurrence of the row's first label replaced by `aaLabel` when the labels do not hold
// "All" and the address does not already contain `aaLabel`.
std::optional<std::string> ResolveLocalAddress(const std::vector<std::string>* rowLabels,
                                               std::string_view loadPath, std::string_view aaLabel);

}  // namespace cadenza
