#include "src/gameplay/json_read.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"

namespace cadenza {

namespace {

using nlohmann::json;

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The text form of a member: strings as they are, numbers as written out by the reader.
// Other JSON values have no number text.
bool text_form(const json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  if (value.is_number()) {
    out = value.dump();
    return true;
  }
  return false;
}

// Culture-independent decimal number (dot separator, optional sign and exponent). Non-finite
// values are refused: a NaN or infinite time would poison every later calculation.
bool parse_float(std::string_view text, float& out) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
  return ec == std::errc{} && ptr == end && std::isfinite(out);
}

bool parse_int32(std::string_view text, std::int32_t& out) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
  return ec == std::errc{} && ptr == end;
}

std::string describe(const json& value) {
  std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 40) + "...";
  return s;
}

engine::Result<engine::Unit> fail(std::vector<Rhythm>& rhythms, std::string message) {
  rhythms.clear();
  return engine::Error{std::move(message), 0};
}

}  // namespace

engine::Result<engine::Unit> JsonRead::ParseENJsonToObj(std::string_view text) {
  rhythms.clear();
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    return fail(rhythms, fmt::format("chart is not valid JSON: {}", e.what()));
  }
  if (!doc.is_array()) return fail(rhythms, "chart is not a JSON array");

  std::vector<Rhythm> result;
  result.reserve(doc.size());
  // Index into `result` of the previous entry; npos while it is the initial empty entry.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t previous = none;
  const Rhythm empty;

  std::string number_text;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const json& element = doc[i];
    if (!element.is_object())
      return fail(rhythms, fmt::format("chart element {} is not an object", i));

    const auto time_it = element.find("time");
    if (time_it == element.end())
      return fail(rhythms, fmt::format("chart element {} has no \"time\"", i));
    const auto key_it = element.find("pressKey");
    if (key_it == element.end())
      return fail(rhythms, fmt::format("chart element {} has no \"pressKey\"", i));

    float chart_time = 0.0f;
    if (!text_form(*time_it, number_text) || !parse_float(number_text, chart_time))
      return fail(rhythms, fmt::format("chart element {}: \"time\" is not a number: {}", i,
                                       describe(*time_it)));
    if (!key_it->is_string())
      return fail(rhythms, fmt::format("chart element {}: \"pressKey\" is not a string: {}", i,
                                       describe(*key_it)));

    Rhythm entry;
    entry.time = static_cast<float>(static_cast<double>(chart_time) + LeadInMs);
    entry.pressKey = key_it->get<std::string>();

    // A light at the very moment of the heavy just before it is part of that heavy pair.
    const Rhythm& prev = previous == none ? empty : result[previous];
    if (entry.time == prev.time && entry.is(rhythm_kind::light) && prev.is(rhythm_kind::heavy))
      continue;

    for (auto [name, field] : {std::pair{"index", &entry.index}, std::pair{"style", &entry.style}}) {
      const auto it = element.find(name);
      if (it == element.end()) continue;
      if (!text_form(*it, number_text) || !parse_int32(number_text, *field))
        return fail(rhythms, fmt::format("chart element {}: \"{}\" is not a 32-bit integer: {}",
                                         i, name, describe(*it)));
    }

    if (entry.is(rhythm_kind::startHigh)) {
      if (result.empty())
        return fail(rhythms,
                    fmt::format("chart element {}: \"startHigh\" has no entry before it (out of "
                                "range)",
                                i));
      // The climax marker goes in front of a tile of the same (or a later) moment, so that tile
      // is spawned with the highlight already on.
      if (result.back().time >= entry.time) {
        result.insert(result.end() - 1, std::move(entry));
        previous = result.size() - 1;
        continue;
      }
    }
    result.push_back(std::move(entry));
    previous = result.size() - 1;
  }
  rhythms = std::move(result);
  return engine::Unit{};
}

engine::Result<std::string> JsonRead::ReadJsonDataByResources(const std::string& path) {
  if (!engine::Assets::exists()) return engine::Error{"no content pack is loaded", 0};
  auto text = engine::Assets::get().pack().load_resource(path);
  if (!text) return engine::Error{"no built-in text asset " + path, 0};
  return std::move(*text);
}

engine::Result<std::string> JsonRead::ReadJsonDataByLocal(const std::string& relative) {
  const std::string path = engine::DataDir::current().string() + relative;
  std::string text;
  if (!engine::read_file(path, text)) return engine::Error{"cannot read " + path, 0};
  return text;
}

}  // namespace cadenza
