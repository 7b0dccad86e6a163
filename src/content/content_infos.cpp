/*
 * Works out where a song's audio, JSON and cover files are to be read from. For audio and JSON,
 * the file name is looked up in a table of packaged files, and ResolveLocalAddress decides whether
 * the row serves the installation's region. Without a usable row the song keeps a web address and
 * a cache path, built from the base URL and the data directory. Covers skip the tables and use the
 * web address and cache path directly.
 */
#include "src/content/content_infos.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/assets/assets.hpp"
#include "engine/storage/settings.hpp"
#include "src/music/music_info.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

namespace tables = Ostrel::Excel2Json::Export;

std::string ContentBaseUrl() {
  std::string base = engine::Settings::current().get_string("content_base_url", "");
  if (base.empty() && engine::Assets::exists()) base = engine::Assets::get().pack().web_base_url();
  // ResolveContentUrl joins without adding a separator, so a base that is not empty must end in
  // "/". It stays empty when neither source has one.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

std::string ResolveContentUrl(std::string_view address, std::string_view base) {
  // A full URL is used as it is. Other addresses lose their leading slashes, so "/bgm/a.mp3" does
  // not double the slash that ends the base.
  if (address.find("://") != std::string_view::npos) return std::string(address);
  while (!address.empty() && address.front() == '/') address.remove_prefix(1);
  return std::string(base) + std::string(address);
}

std::string LastSegment(std::string_view address) {
  std::size_t slash = address.rfind('/');
  // Without a slash the whole address is the name; an address ending in "/" gives an empty one.
  return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

std::string CachePathFor(const std::filesystem::path& dataDir, std::string_view folder, std::string_view fileName) {
  // Joined as strings, so `folder` must bring its own slashes. With path's operator/, a folder
  // starting with "/" would replace the data directory on POSIX systems.
  return dataDir.string() + std::string(folder) + std::string(fileName);
}

std::optional<std::string> ResolveLocalAddress(const std::vector<std::string>* labels, std::string_view loadPath,
                                               std::string_view aaLabel) {
  if (!labels) return std::nullopt;
  const bool all = std::find(labels->begin(), labels->end(), "All") != labels->end();
  const bool mine = std::find(labels->begin(), labels->end(), aaLabel) != labels->end();
  if (!all && !mine) return std::nullopt;
  // With labels {"BR", "MX"}, region "MX" and path "bgm/BR/a", the path lacks "MX", so the first
  // label found in it is replaced: "bgm/MX/a". A row labelled "All" keeps its path unchanged.
  std::string address(loadPath);
  if (all || address.find(aaLabel) != std::string::npos || labels->empty()) return address;
  const std::string& first = labels->front();
  if (std::size_t at = address.find(first); at != std::string::npos && !first.empty())
    address.replace(at, first.size(), aaLabel);
  return address;
}

namespace {

// The row's labels and address from table `T` by file name; null labels when there is no row.
template <class Row, class TableT>
std::pair<const std::vector<std::string>*, std::string> find_row(const TableT& table, const std::string& fileName) {
  if (!table.Has("name", fileName)) return {nullptr, {}};
  const Row& row = table.Get("name", fileName);
  // The label pointer refers into the table row, so it is valid only as long as the row; the path
  // is a copy.
  return {&row.AALabel, row.LoadPath};
}

tables::AllTables* tables_or_null() {
  try {
    return &tables::TableHelper::AllTables();
  } catch (const tables::TableError& e) {
    spdlog::error("content addresses: {}; every song comes from the web", e.what());
    return nullptr;
  }
}

}  // namespace

// Fills either the package address or the web address with its cache path, never both.
MusicClipInfo::MusicClipInfo(const MusicInfo& info, std::string_view aaLabel, const std::filesystem::path& dataDir,
                             std::string_view baseUrl)
    : MusicId(info.musicId) {
  const std::string fileName = LastSegment(info.musicFile);
  std::optional<std::string> local;
  if (tables::AllTables* t = tables_or_null()) {
    auto [labels, path] = find_row<tables::TableLocalClip>(t->localClip, fileName);
    local = ResolveLocalAddress(labels, path, aaLabel);
  }
  if (local) {
    addressType = AddressType::Local;
    AddressablePath = *local;
  } else {
    addressType = AddressType::Http;
    HttpPath = ResolveContentUrl(info.musicFile, baseUrl);
    CachePath = CachePathFor(dataDir, kClipCacheFolder, fileName);
  }
}

MusicJsonInfo::MusicJsonInfo(const MusicInfo& info, std::string_view aaLabel, const std::filesystem::path& dataDir,
                             std::string_view baseUrl)
    : MusicId(info.musicId) {
  std::string segment = LastSegment(info.json_qvdr);
  // Cuts at the first dot: "a.v2.txt" becomes "a.json". This name serves both the cache file and
  // the table lookup.
  const std::string fileName = segment.substr(0, segment.find('.')) + ".json";
  // Set even when a packaged copy is found below, so a local entry also carries its web address
  // and cache path.
  HttpPath = ResolveContentUrl(info.json_qvdr, baseUrl);
  CachePath = CachePathFor(dataDir, kJsonCacheFolder, fileName);
  std::optional<std::string> local;
  if (tables::AllTables* t = tables_or_null()) {
    auto [labels, path] = find_row<tables::TableLocalMusicJson>(t->localMusicJson, fileName);
    local = ResolveLocalAddress(labels, path, aaLabel);
  }
  if (local) {
    addressType = AddressType::Local;
    LocalPath = *local;
  }
}

CoverInfo::CoverInfo(const MusicInfo& info, const std::filesystem::path& dataDir, std::string_view baseUrl)
    : CachePath(CachePathFor(dataDir, kCoverCacheFolder, LastSegment(info.coverFile))),
      HttpPath(ResolveContentUrl(info.coverFile, baseUrl)),
      MusicId(info.musicId) {}

}  // namespace cadenza
