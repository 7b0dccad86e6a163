#pragma once
// The billboard framing: a request is an int32 little-endian operation code followed by the
// message bytes; a reply is an int32 little-endian state followed by the payload (state 0) or a
// UTF-8 error text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadenza::board {

enum class Operation : int32_t { GetBillboardUpdateTime = 1, GetBillboard = 2, SendUserInfo = 3 };

std::string FrameReply(int32_t state, std::string_view payload);
std::string FrameRequest(int32_t code, std::string_view message);
// The little-endian int32 at the start of `bytes`; nullopt when it is shorter than 4 bytes.
std::optional<int32_t> ReadInt32(std::string_view bytes);

}  // namespace cadenza::board
