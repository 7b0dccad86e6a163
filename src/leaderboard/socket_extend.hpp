#pragma once
// Framing of the billboard server's protocol. A request body is the operation code as a 32-bit
// little-endian integer followed by one serialised billboard message (no length prefix); a reply
// is a 32-bit little-endian state word followed by a message (state 0) or an error text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board_messages/board_messages.hpp"

namespace cadenza {

// Operation codes; the member names are the log texts.
enum class ProtocolEnum : std::int32_t { GetBillboardUpdateTime = 1, GetBillboard = 2, SendUserInfo = 3 };
// State word of a reply. Stored as received: any value but Success is a failure.
enum class ProtocolStateEnum : std::int32_t { Success = 0, Fail = 1 };

// "GetBillboard", ...; "ProtocolEnum(7)" for a value outside the enumeration.
std::string ToString(ProtocolEnum code);

// A reply read: too short for a state word, a failure with its text, or a success payload.
struct BillboardReply {
  enum class Kind { TooShort, Failure, Success };
  Kind kind = Kind::TooShort;
  std::int32_t state = 0;
  std::string text;          // Failure: the server's text, or "无错误描述" when it sent none
  std::string_view payload;  // Success: the bytes after the state word (a view into the reply)
};

struct SocketExtend {
  static constexpr const char* kNoErrorText = "无错误描述";

  static std::string Serialize(const google::protobuf::Message& message);
  static std::string AddRequestHead(std::string_view bytes, ProtocolEnum code);
  // The state word of a reply; nullopt when the reply is shorter than 4 bytes.
  static std::optional<std::int32_t> ReadState(std::string_view reply);
  // Splits a reply: state 0 is success, any other state a failure whose text is the rest of the
  // reply when that is more than one byte.
  static BillboardReply ReadReply(std::string_view reply);
  // The payload parsed as T; nullopt when it is not a complete T.
  template <class T>
  static std::optional<T> Deserialize(std::string_view bytes) {
    T message;
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
    return message;
  }
};

}  // namespace cadenza
