#pragma once
// The billboard messages (UserInfo, BillboardRange, BillboardData, BillboardInfo,
// BillboardUpdateTime) with what callers expect of a value type on top of the generated code:
// value equality, a hash that agrees with it, and the file descriptor under the name the rest of
// the game uses. The generated classes already give construction with defaults, SerializeToString,
// ParseFromString, copies, has_<sub-message>() presence and ShortDebugString() for logs.
#include <concepts>
#include <cstddef>

#include "board_messages/PianoBillboardHttpData.pb.h"

namespace PianoBillboardHttpServer {

struct PianoBillboardHttpDataReflection {
  // The descriptor of PianoBillboardHttpData.proto.
  static const google::protobuf::FileDescriptor* Descriptor();
};

// Field-by-field equality, unknown fields included; an absent sub-message differs from an empty one.
bool MessagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b);
// Equal messages hash equally (deterministic serialisation).
std::size_t MessageHash(const google::protobuf::Message& message);

template <class M>
  requires std::derived_from<M, google::protobuf::Message>
bool operator==(const M& a, const M& b) {
  return MessagesEqual(a, b);
}

// For unordered containers of messages.
struct Hash {
  std::size_t operator()(const google::protobuf::Message& message) const { return MessageHash(message); }
};

}  // namespace PianoBillboardHttpServer
