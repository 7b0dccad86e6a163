#include "src/gameplay/json_read.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <tuple>

#include "engine/assets/assets.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "src/core/json_ondemand.hpp"

namespace cadenza {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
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

// One member of a chart element as read: present or not, its JSON type, a string's unescaped
// text or a number's value, and its JSON text for messages.
struct Member {
  bool present = false;
  od::json_type type = od::json_type::null;
  std::string_view text;
  od::number number;
  std::string_view json;

  // A number, or a string holding one.
  bool float_value(float& out) const {
    if (type == od::json_type::string) return parse_float(text, out);
    if (type != od::json_type::number) return false;
    out = static_cast<float>(number.as_double());
    return std::isfinite(out);
  }
  bool int32_value(std::int32_t& out) const {
    if (type == od::json_type::string) return parse_int32(text, out);
    if (type != od::json_type::number || !number.is_int64()) return false;
    const std::int64_t v = number.get_int64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  std::string describe() const {
    std::string s(json.substr(0, 40));
    if (json.size() > 40) s += "...";
    return s;
  }
};

struct Element {
  Member time, pressKey, index, style;
};

// One parse of one chart text. The reading goes on to the end of the text after the first
// element that breaks a chart rule, so that malformed JSON anywhere is reported as such first.
class ChartParser {
 public:
  explicit ChartParser(std::vector<Rhythm>& out) : out_(out) {}
  engine::Result<engine::Unit> Parse(std::string_view text);

 private:
  engine::Result<engine::Unit> Fail(std::string message) {
    out_.clear();
    return engine::Error{std::move(message), 0};
  }
  engine::Result<engine::Unit> Invalid(error_code e) {
    return Fail(fmt::format("chart is not valid JSON: {}", simdjson::error_message(e)));
  }
  error_code ReadElements(od::array elements, std::size_t text_size);
  error_code ReadElement(od::value value, std::size_t i);
  error_code ReadMember(od::value value, Member& m);
  error_code SkipDocument();
  // Applies the chart rules to one element; a message when it breaks one.
  std::optional<std::string> Place(const Element& e, std::size_t i);

  std::vector<Rhythm>& out_;
  od::document doc_;
  std::optional<std::string> broken_;  // the first rule broken
  std::size_t previous_ = kNone;       // index in out_ of the previous entry
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

engine::Result<engine::Unit> ChartParser::Parse(std::string_view text) {
  out_.clear();
  if (error_code e = json::Iterate(text, doc_)) return Invalid(e);

  od::json_type type;
  if (error_code e = doc_.type().get(type)) return Invalid(e);
  if (type != od::json_type::array) {
    if (error_code e = SkipDocument()) return Invalid(e);
    return Fail("chart is not a JSON array");
  }
  od::array elements;
  if (error_code e = doc_.get_array().get(elements)) return Invalid(e);
  if (error_code e = ReadElements(elements, text.size())) return Invalid(e);
  if (error_code e = json::CheckEnd(doc_)) return Invalid(e);
  if (broken_) return Fail(std::move(*broken_));
  return engine::Unit{};
}

error_code ChartParser::ReadElements(od::array elements, std::size_t text_size) {
  // An entry takes at least 25 bytes ({"time":0,"pressKey":""} and a comma): one allocation for
  // the list, without a counting pass over the text.
  out_.reserve(text_size / 25 + 1);
  std::size_t i = 0;
  for (auto element : elements) {
    od::value value;
    if (error_code e = element.get(value)) return e;
    if (error_code e = ReadElement(value, i++)) return e;
  }
  return SUCCESS;
}

error_code ChartParser::ReadElement(od::value value, std::size_t i) {
  od::json_type type;
  if (error_code e = value.type().get(type)) return e;
  if (broken_ || type != od::json_type::object) {
    if (!broken_) broken_ = fmt::format("chart element {} is not an object", i);
    return json::SkipValue(value);
  }
  od::object object;
  if (error_code e = value.get_object().get(object)) return e;
  Element element;
  for (auto item : object) {
    od::field field;
    std::string_view key;
    if (error_code e = std::move(item).get(field)) return e;
    if (error_code e = json::MemberName(field, key)) return e;
    od::value member = field.value();
    // A key given twice counts with its last value.
    Member* m = key == "time"       ? &element.time
                : key == "pressKey" ? &element.pressKey
                : key == "index"    ? &element.index
                : key == "style"    ? &element.style
                                    : nullptr;
    if (error_code e = m ? ReadMember(member, *m) : json::SkipValue(member)) return e;
  }
  broken_ = Place(element, i);
  return SUCCESS;
}

error_code ChartParser::ReadMember(od::value value, Member& m) {
  m = Member{true};
  if (error_code e = value.type().get(m.type)) return e;
  const std::string_view token = value.raw_json_token();
  if (m.type == od::json_type::string) {
    m.json = trim(token);
    return value.get_string().get(m.text);
  }
  if (m.type == od::json_type::number) {
    m.json = trim(token);
    return value.get_number().get(m.number);
  }
  // Any other value has no text form; its JSON text is kept for the message.
  const char* start = token.data();
  if (error_code e = json::SkipValue(value)) return e;
  const char* end = nullptr;
  if (doc_.current_location().get(end) != SUCCESS) end = token.data() + token.size();
  m.json = trim(std::string_view(start, static_cast<std::size_t>(end - start)));
  return SUCCESS;
}

// The whole document when it is not an array: only so that malformed JSON reads as such.
error_code ChartParser::SkipDocument() {
  od::json_type type;
  if (error_code e = doc_.type().get(type)) return e;
  error_code e = SUCCESS;
  if (type == od::json_type::object) {
    od::object object;
    if ((e = doc_.get_object().get(object))) return e;
    for (auto field : object) {
      std::string_view key;
      od::value v;
      if ((e = field.unescaped_key().get(key)) || (e = field.value().get(v)) || (e = json::SkipValue(v))) return e;
    }
  } else if (type == od::json_type::number) {
    e = doc_.get_number().error();
  } else if (type == od::json_type::string) {
    e = doc_.get_string().error();
  } else if (type == od::json_type::boolean) {
    e = doc_.get_bool().error();
  } else {
    bool null = false;
    if (!(e = doc_.is_null().get(null)) && !null) e = simdjson::INCORRECT_TYPE;
  }
  return e ? e : json::CheckEnd(doc_);
}

std::optional<std::string> ChartParser::Place(const Element& e, std::size_t i) {
  if (!e.time.present) return fmt::format("chart element {} has no \"time\"", i);
  if (!e.pressKey.present) return fmt::format("chart element {} has no \"pressKey\"", i);
  float chart_time = 0.0f;
  if (!e.time.float_value(chart_time))
    return fmt::format("chart element {}: \"time\" is not a number: {}", i, e.time.describe());
  if (e.pressKey.type != od::json_type::string)
    return fmt::format("chart element {}: \"pressKey\" is not a string: {}", i, e.pressKey.describe());

  Rhythm entry;
  entry.time = static_cast<float>(static_cast<double>(chart_time) + JsonRead::LeadInMs);
  entry.pressKey = RhythmKindOf(e.pressKey.text);

  // A light at the very moment of the heavy just before it is part of that heavy pair.
  const Rhythm empty;
  const Rhythm& prev = previous_ == kNone ? empty : out_[previous_];
  if (entry.time == prev.time && entry.is(rhythm_kind::light) && prev.is(rhythm_kind::heavy)) return std::nullopt;

  for (auto [name, member, field] : {std::tuple{"index", &e.index, &entry.index}, std::tuple{"style", &e.style, &entry.style}}) {
    if (!member->present) continue;
    if (!member->int32_value(*field))
      return fmt::format("chart element {}: \"{}\" is not a 32-bit integer: {}", i, name, member->describe());
  }

  if (entry.is(rhythm_kind::startHigh)) {
    if (out_.empty())
      return fmt::format("chart element {}: \"startHigh\" has no entry before it (out of range)", i);
    // The climax marker goes in front of a tile of the same (or a later) moment, so that tile
    // is spawned with the highlight already on.
    if (out_.back().time >= entry.time) {
      out_.insert(out_.end() - 1, entry);
      previous_ = out_.size() - 1;
      return std::nullopt;
    }
  }
  out_.push_back(entry);
  previous_ = out_.size() - 1;
  return std::nullopt;
}

}  // namespace

engine::Result<engine::Unit> JsonRead::ParseENJsonToObj(std::string_view text) {
  return ChartParser(rhythms).Parse(text);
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
