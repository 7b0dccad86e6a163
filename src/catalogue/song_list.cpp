/*
 * Chooses the start-up play order and records it in the preference store, the caller's
 * `rc_musiclist` field and an analytics property. ApplyRemoteMusicList splits the remote text,
 * tests its first piece as a region code, and either stores the ids or falls back to
 * ApplyDefaultMusicList. The default path reads the order from the region's AALabel row and uses
 * the built-in list when there is no such row. It does nothing once the "rc_musiclist" key is
 * stored, so it cannot overwrite a list saved together with that key.
 */
#include "src/catalogue/song_list.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "src/music/music_info.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

namespace tables = Ostrel::Excel2Json::Export;

// Adjacent literals join into one string, so the comma that ends each of the first two lines must
// stay.
const char* const kDefaultMusicList =
    "EN108,EN092,EN076,EN078,EN082,EN083,EN084,EN085,EN086,EN081,EN087,EN088,EN089,EN090,PI010,MX006,EN079,"
    "VN007,EN037,PI001,JA001,BR009,EN013,VN005,EN077,PI006,VN008,PI008,PI014,BR008,EN121,EN122,EN123,EN124,"
    "EN125,EN126,EN127,EN128,EN129,EN130";

void CatalogueHooks::UserProperty(const std::string& key, const std::string& value) const {
  spdlog::info("user property {} = {}", key, value);
  if (SetUserProperty) SetUserProperty(key, value);
}

namespace {

std::string lower(std::string s) {
  // std::tolower is undefined for a negative char, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The Order of the region row `name`; nullopt (logged) when the tables have no such row.
std::optional<std::string> region_order(const std::string& name) {
  try {
    auto& t = tables::TableHelper::AllTables();
    // Asked first so that a missing row gets its own log line. A TableError ends in the same
    // nullopt, and the callers then use the built-in list.
    if (!t.AALabel.Has("name", name)) {
      spdlog::error("table AALabel has no row \"{}\"", name);
      return std::nullopt;
    }
    return t.FindTableAALabelByName(name).Order;
  } catch (const tables::TableError& e) {
    spdlog::error("song list: {}", e.what());
    return std::nullopt;
  }
}

bool spanish(const SongListContext& c) { return c.hooks.UserLanguage() == tables::EnumLanguageType::Spanish; }

void store_version(SongListContext& c) { c.prefs.set_int(c.versionKey, 1); }

// Does not write the "rc_musiclist" key, unlike apply_mexican and apply_remote, so this choice
// alone does not stop a later ApplyDefaultMusicList from running.
void apply_all_default(SongListContext& c) {
  c.rc_musiclist = "qvdr_list_default";
  c.prefs.set_string("music_list", kDefaultMusicList);
  // Appended rather than concatenated: GCC 12 at -O3 misreads the concatenation (array-bounds).
  std::string property = "default_";
  property.append(kDefaultMusicList);
  c.hooks.UserProperty("rc_musiclist", property);
}

void apply_mexican(SongListContext& c) {
  auto order = region_order("MX");
  if (!order) return apply_all_default(c);
  c.rc_musiclist = "qvdr_list_defaultMX";
  c.prefs.set_string("rc_musiclist", c.rc_musiclist);
  c.prefs.set_string("music_list", *order);
  c.hooks.UserProperty("rc_musiclist", "defaultMX_" + *order);
}

void apply_remote(SongListContext& c, const std::string& code, const std::string& ids) {
  c.hooks.UserProperty("rc_musiclist", code + "_" + ids);
  c.rc_musiclist = "qvdr_list_" + lower(code);
  c.prefs.set_string("music_list", ids);
  c.prefs.set_string("rc_musiclist", c.rc_musiclist);
}

// Appends the first `count` UTF-8 characters of `s`.
std::string first_chars(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  while (i < s.size() && count > 0) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xEF >> 4 is 14, so three. A
    // stray byte counts as one, and the clamp below covers a character cut off at the end.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i = std::min(s.size(), i + len);
    --count;
  }
  return std::string(s.substr(0, i));
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void ApplyDefaultMusicList(SongListContext& c) {
  if (c.prefs.has_key("rc_musiclist")) return;
  // "BR" gives "qvdr_list_default_br"; apply_all_default replaces the name when the region has no
  // row.
  c.rc_musiclist = c.AALabel == "All" ? "qvdr_list_default" : "qvdr_list_default_" + lower(c.AALabel);
  if (c.AALabel == "All") return apply_all_default(c);
  if (c.AALabel != "US" || !spanish(c)) {
    auto order = region_order(c.AALabel);
    if (!order) return apply_all_default(c);
    c.prefs.set_string("music_list", *order);
    c.hooks.UserProperty("rc_musiclist", "default" + upper(c.AALabel) + "_" + *order);
    store_version(c);
    return;
  }
  apply_mexican(c);
}

std::vector<std::string> SplitRemoteList(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ',' || text[i] == '.') {
      pieces.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before reuse.
      current.clear();
      ++i;
    } else if (text.substr(i, 3) == "\uFF0C") {
      pieces.push_back(std::move(current));
      current.clear();
      // The full-width comma takes three bytes in UTF-8.
      i += 3;
    } else {
      current.push_back(text[i++]);
    }
  }
  // Runs for empty text too, so there is at least one piece and ApplyRemoteMusicList can call
  // front().
  pieces.push_back(std::move(current));
  return pieces;
}

std::string RemoteIdList(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    std::string t = TrimText(piece);
    // Filters out region codes and file endings: "BR,EN108.mp3" splits into "BR", "EN108" and
    // "mp3", and only "EN108" is long enough to stay.
    if (char_count(t) <= 4) continue;
    if (!out.empty()) out += ",";
    out += first_chars(t, 5);
  }
  return out;
}

void ApplyRemoteMusicList(SongListContext& c, std::string_view text) {
  std::vector<std::string> pieces = SplitRemoteList(text);
  const std::string ids = RemoteIdList(pieces);
  const std::string code = pieces.front();
  static constexpr std::array<std::string_view, 9> regional = {"TH", "TR", "MX", "BR", "DE", "VN", "IT", "RU", "FR"};
  if (std::find(regional.begin(), regional.end(), code) != regional.end()) {
    // A list meant for another region is not used: "BR" on an "FR" installation takes the default
    // path.
    if (code != c.AALabel)
      ApplyDefaultMusicList(c);
    else
      apply_remote(c, code, ids);
  } else if (code == "US") {
    if (c.AALabel != "US")
      ApplyDefaultMusicList(c);
    else if (!spanish(c))
      apply_remote(c, code, ids);
    else
      apply_mexican(c);
  } else if (c.AALabel != "All") {
    ApplyDefaultMusicList(c);
  } else {
    c.hooks.UserProperty("rc_musiclist", "firebase_" + ids);
    c.rc_musiclist = "qvdr_list_firebase";
    c.prefs.set_string("rc_musiclist", c.rc_musiclist);
    c.prefs.set_string("music_list", ids);
  }
  // An "All" installation gets the version key whatever the code was; a region only when the code
  // matched its label.
  if (c.AALabel == "All" || code == c.AALabel) store_version(c);
}

}  // namespace cadenza
