/*
 * Builds the rules for a board write from the content pack, then applies them to each entry sent.
 * FromPack reads the points file, the flag pictures and the word list, and throws on the first one
 * it cannot use. Check validates in order (id, points, name) and returns the first reason for
 * refusal. Only an entry that passes is adjusted, on a copy: its name is trimmed and masked, and
 * an unknown country or avatar is replaced. Utf8Length serves both the name limit and the width of
 * the mask.
 */
#include "server/write_rules.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace cadenza::board {
namespace {

constexpr std::size_t kIdMin = 4;
constexpr std::size_t kIdMax = 64;

bool IdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == ':' || c == '-';
}

// nullopt means the file could not be opened; an empty file gives an empty string. FromPack relies
// on the difference when it chooses a word list.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The sum of the per-song ceilings, and the song ids.
int32_t CeilingFrom(const std::filesystem::path& file, std::set<std::string>& songs) {
  auto text = ReadFile(file);
  if (!text) throw std::runtime_error("cannot read " + file.string());
  // With exceptions turned off, malformed text parses to a discarded value. That is not an object
  // either, so bad JSON and a wrong top-level type end in the same error.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) throw std::runtime_error(file.string() + " is not a JSON object");
  int64_t sum = 0;
  for (const auto& [song, points] : json.items()) {
    if (!points.is_number_integer() || points.get<int64_t>() < 0)
      throw std::runtime_error(fmt::format("{}: the ceiling of {} is not a whole number of points", file.string(), song));
    sum += points.get<int64_t>();
    songs.insert(song);
  }
  // Summed in 64 bits and range-checked before narrowing, since points are int32_t. An empty
  // object or all-zero ceilings give 0 and are refused too.
  if (sum <= 0 || sum > INT32_MAX) throw std::runtime_error(file.string() + ": the ceilings add up to no usable total");
  return static_cast<int32_t>(sum);
}

}  // namespace

// Decodes each sequence instead of just counting lead bytes, so overlong forms, surrogates and
// cut-off tails are caught. Example: E2 82 AC has lead 0xE2, so extra = 2 and cp = 2; the next
// bytes make it 0x82, then 0x20AC, which counts as one.
std::optional<std::size_t> Utf8Length(std::string_view text) {
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};  // shortest form per length
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    uint32_t cp = c;
    if (c >= 0x80) {
      if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1F;
      else if ((c >> 4) == 0xE) extra = 2, cp = c & 0x0F;
      else if ((c >> 3) == 0x1E) extra = 3, cp = c & 0x07;
      else return std::nullopt;
    }
    // Must come before the loop below, which reads text[i + extra]. A lone E2 at the end leaves 1
    // byte, and 1 <= 2 refuses it.
    if (text.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // C0 80 decodes to 0, below the 0x80 minimum for two bytes, and is refused as overlong. Lead
    // bytes F5 to F7 pass the pattern test above but land beyond 0x10FFFF and stop here.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
  }
  return count;
}

WriteRules::WriteRules(int32_t ceiling, std::set<std::string> flags, std::set<std::string> songs,
                       std::vector<std::string> blocked)
    : ceiling_(ceiling), flags_(std::move(flags)), songs_(std::move(songs)), blocked_(std::move(blocked)) {}

WriteRules WriteRules::FromPack(const std::filesystem::path& pack, int32_t ceiling) {
  const auto resources = pack / "resources";
  const auto allPoint = resources / "Json" / "AllPoint.json";
  std::set<std::string> songs;
  // Runs even when `ceiling` overrides the sum, because it also fills the song ids. A bad points
  // file therefore throws in either case.
  const int32_t packCeiling = CeilingFrom(allPoint, songs);

  std::set<std::string> flags;
  const auto flagDir = resources / "22排行-切图" / "国旗";
  std::error_code ec;
  // With `ec` passed, a folder that cannot be opened yields an empty range instead of throwing, so
  // the empty-set check below reports it.
  for (const auto& f : std::filesystem::directory_iterator(flagDir, ec))
    if (f.path().extension() == ".png") flags.insert(f.path().stem().string());
  if (flags.empty()) throw std::runtime_error("no flag pictures in " + flagDir.string());

  auto list = ReadFile(pack / "web" / "BlockWords.txt");
  // The built-in list is used only when the first file cannot be opened; an existing but empty
  // first file means no blocked words.
  if (!list) list = ReadFile(resources / "屏蔽词.txt");
  if (!list) throw std::runtime_error("no blocked-word list in " + pack.string());
  std::vector<std::string> blocked;
  for (std::size_t start = 0; start <= list->size();) {
    auto end = list->find('\n', start);
    if (end == std::string::npos) end = list->size();
    // Empty lines are dropped: an empty word matches everywhere and MaskBlocked would never
    // advance past it. For "a\nb" the loop takes [0,1) and [2,3), then start = 4 ends it, so a
    // last line without a newline still counts.
    if (end > start) blocked.push_back(list->substr(start, end - start));
    start = end + 1;
  }
  return WriteRules(ceiling > 0 ? ceiling : packCeiling, std::move(flags), std::move(songs), std::move(blocked));
}

std::string WriteRules::MaskBlocked(std::string name) const {
  // Words are applied in list order to the name as masked so far. A word that overlaps one masked
  // earlier may therefore no longer match.
  for (const auto& word : blocked_) {
    if (name.find(word) == std::string::npos) continue;
    // One star per code point, or per byte if the word is not valid UTF-8. With valid text the
    // name keeps its number of characters, so masking after the length check cannot break the
    // limit.
    const std::string mask(Utf8Length(word).value_or(word.size()), '*');
    std::string out;
    std::size_t pos = 0;
    // Matches do not overlap: the search resumes after the whole word. For "xabab" and "ab", out
    // grows from "x**" to "x****".
    for (auto at = name.find(word); at != std::string::npos; at = name.find(word, pos)) {
      out.append(name, pos, at - pos).append(mask);
      pos = at + word.size();
    }
    name = out.append(name, pos);
  }
  return name;
}

// An empty result means the points are accepted. With a ceiling of 1000, a total of 1200 is
// refused when capped and passes when not; the sign and period checks hold in both cases.
std::string WriteRules::CheckPoints(const PlayerEntry& e, bool capped) const {
  const std::pair<const char*, int32_t> points[] = {
      {"TotalPoint", e.totalPoint}, {"WeekPoint", e.weekPoint}, {"MonthPoint", e.monthPoint}};
  for (const auto& [name, value] : points) {
    if (value < 0) return fmt::format("{} is negative ({})", name, value);
    if (capped && value > ceiling_) return fmt::format("{} {} is above the catalogue's {} points", name, value, ceiling_);
  }
  // Both periods lie within all time; the week and the month may overlap either way.
  if (e.weekPoint > e.totalPoint) return fmt::format("WeekPoint {} is above TotalPoint {}", e.weekPoint, e.totalPoint);
  if (e.monthPoint > e.totalPoint) return fmt::format("MonthPoint {} is above TotalPoint {}", e.monthPoint, e.totalPoint);
  return {};
}

std::variant<PlayerEntry, std::string> WriteRules::Check(const PlayerEntry& sent, bool capped) const {
  const auto& id = sent.userId;
  if (id.size() < kIdMin || id.size() > kIdMax || !std::all_of(id.begin(), id.end(), IdChar))
    return fmt::format("UserID must be {} to {} characters from A-Z a-z 0-9 . _ : -", kIdMin, kIdMax);
  if (auto why = CheckPoints(sent, capped); !why.empty()) return why;
  const auto length = Utf8Length(sent.userName);
  if (!length) return std::string("userName is not valid UTF-8");
  // Testing single bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80 or
  // above. It looks at the name as sent, before trimming.
  if (std::any_of(sent.userName.begin(), sent.userName.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::string("userName holds control characters");
  PlayerEntry e = sent;
  e.userName = Trim(sent.userName);
  // Measured after trimming, so 32 characters with a space at each end pass. The text is already
  // known to be valid and removing spaces keeps it so, hence the fallback 0 is not reached.
  if (Utf8Length(e.userName).value_or(0) > kNameMaxChars)
    return fmt::format("userName is longer than {} characters", kNameMaxChars);
  e.userName = e.userName.empty() ? "Player-" + id.substr(0, 4) : MaskBlocked(std::move(e.userName));
  if (!flags_.contains(e.country)) e.country = kDefaultCountry;
  if (!songs_.contains(e.head)) e.head.clear();
  return e;
}

}  // namespace cadenza::board
