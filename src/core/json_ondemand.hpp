#pragma once
// Reading large JSON texts with simdjson's on-demand parser (the charts, the catalogue file):
// values are read straight into the caller's records, with no document tree in between.
//
// On-demand checks only what is read; these helpers read the rest too, so that text which is not
// valid JSON is refused wherever the fault lies. Each thread keeps one parser and one padded copy
// of the text: one document at a time per thread, and no allocation once they have grown.
#include <simdjson.h>

#include <string_view>

namespace cadenza::json {

namespace od = simdjson::ondemand;

// Starts reading `text` (a leading UTF-8 byte order mark is skipped). `doc` stays valid until the
// next Iterate on this thread.
simdjson::error_code Iterate(std::string_view text, od::document& doc);

// Reads a value whole, arrays and objects to their end.
simdjson::error_code SkipValue(od::value value);

// The member name as written when it holds no escape (nothing is copied), else unescaped.
simdjson::error_code MemberName(od::field& field, std::string_view& out);

// SUCCESS when nothing follows the top-level value that has been read.
simdjson::error_code CheckEnd(od::document& doc);

}  // namespace cadenza::json
