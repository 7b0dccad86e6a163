/*
 * Helpers over simdjson's on-demand parser, which checks a value only when it is read. Iterate
 * opens a document, MemberName and SkipValue walk through it, and CheckEnd, called after the root
 * value has been consumed, tells whether anything follows it. Errors come back as codes.
 */
#include "src/core/json_ondemand.hpp"

#include <string>

namespace cadenza::json {

using simdjson::error_code;
using simdjson::SUCCESS;

// The parser and the padded copy are reused per thread, so the document and the views taken from
// it hold only until the next Iterate on that thread.
error_code Iterate(std::string_view text, od::document& doc) {
  struct Scratch {
    od::parser parser;
    std::string padded;
  };
  thread_local Scratch scratch;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // simdjson may read past the end of the text, so the buffer needs the extra padding. It grows
  // but never shrinks.
  if (scratch.padded.size() < text.size() + simdjson::SIMDJSON_PADDING)
    scratch.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  text.copy(scratch.padded.data(), text.size());
  const simdjson::padded_string_view input(scratch.padded.data(), text.size(), scratch.padded.size());
  return scratch.parser.iterate(input).get(doc);
}

// Reads every nested value instead of jumping over it, so a malformed number or string inside a
// skipped member is still reported.
error_code SkipValue(od::value value) {
  od::json_type type;
  if (error_code e = value.type().get(type)) return e;
  switch (type) {
    case od::json_type::array: {
      od::array array;
      if (error_code e = value.get_array().get(array)) return e;
      for (auto item : array) {
        od::value v;
        if (error_code e = item.get(v)) return e;
        if (error_code e = SkipValue(v)) return e;
      }
      return SUCCESS;
    }
    case od::json_type::object: {
      od::object object;
      if (error_code e = value.get_object().get(object)) return e;
      for (auto item : object) {
        od::field field;
        std::string_view name;
        if (error_code e = std::move(item).get(field)) return e;
        if (error_code e = MemberName(field, name)) return e;
        if (error_code e = SkipValue(field.value())) return e;
      }
      return SUCCESS;
    }
    case od::json_type::number: return value.get_number().error();
    case od::json_type::string: return value.get_string().error();
    case od::json_type::boolean: return value.get_bool().error();
    case od::json_type::null: break;
  }
  // The type is judged from the first character, so a token that merely starts like null must be
  // checked in full.
  bool null = false;
  if (error_code e = value.is_null().get(null)) return e;
  return null ? SUCCESS : simdjson::INCORRECT_TYPE;
}

error_code MemberName(od::field& field, std::string_view& out) {
  const char* raw = field.key().raw();
  std::size_t n = 0;
  while (raw[n] != '"' && raw[n] != '\\') ++n;
  if (raw[n] == '"') {
    out = std::string_view(raw, n);
    return SUCCESS;
  }
  return field.unescaped_key().get(out);
}

error_code CheckEnd(od::document& doc) {
  const char* rest = nullptr;
  if (doc.current_location().get(rest) == simdjson::OUT_OF_BOUNDS) return SUCCESS;
  return simdjson::TRAILING_CONTENT;
}

}  // namespace cadenza::json
