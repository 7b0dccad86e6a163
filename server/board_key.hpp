#pragma once
// The ownership key of a board entry: an optional request header "X-Board-Key" holding a random
// secret the client makes once. The first write with a key binds it to the user id; later
// writes for that id must carry the same key. Only a hash of the key is stored.
#include <optional>
#include <string>
#include <string_view>

namespace cadenza::board {

inline constexpr const char* kBoardKeyHeader = "X-Board-Key";

// SHA-256 of the key as lower-case hex; nullopt when the key is not 16 to 256 printable ASCII
// characters without spaces.
std::optional<std::string> HashBoardKey(std::string_view key);

}  // namespace cadenza::board
