/*
 * Builds request bodies and takes replies apart for the billboard protocol. A request goes through
 * Serialize and then AddRequestHead; a reply goes through ReadReply, whose payload is then ready
 * for Deserialize. The integers are assembled by shifts, so the byte order of the machine does not
 * matter.
 */
#include "src/leaderboard/socket_extend.hpp"

namespace cadenza {

std::string ToString(ProtocolEnum code) {
  switch (code) {
    case ProtocolEnum::GetBillboardUpdateTime:
      return "GetBillboardUpdateTime";
    case ProtocolEnum::GetBillboard:
      return "GetBillboard";
    case ProtocolEnum::SendUserInfo:
      return "SendUserInfo";
  }
  return "ProtocolEnum(" + std::to_string(static_cast<std::int32_t>(code)) + ")";
}

std::string SocketExtend::Serialize(const google::protobuf::Message& message) {
  std::string bytes;
  message.SerializeToString(&bytes);
  return bytes;
}

std::string SocketExtend::AddRequestHead(std::string_view bytes, ProtocolEnum code) {
  const auto value = static_cast<std::uint32_t>(code);
  std::string out;
  out.reserve(4 + bytes.size());
  // Lowest byte first: GetBillboard, 2, becomes 02 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
  out.append(bytes);
  return out;
}

std::optional<std::int32_t> SocketExtend::ReadState(std::string_view reply) {
  if (reply.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  // Runs from the highest byte down. The unsigned cast stops a byte of 0x80 or more from being
  // sign-extended over the others.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(reply[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(value);
}

BillboardReply SocketExtend::ReadReply(std::string_view reply) {
  BillboardReply out;
  auto state = ReadState(reply);
  // `out` still has its default kind, TooShort.
  if (!state) return out;
  out.state = *state;
  if (*state != static_cast<std::int32_t>(ProtocolStateEnum::Success)) {
    out.kind = BillboardReply::Kind::Failure;
    out.text = reply.size() > 5 ? std::string(reply.substr(4)) : std::string(kNoErrorText);
    return out;
  }
  out.kind = BillboardReply::Kind::Success;
  // Not a copy: the caller must keep the reply's bytes alive while using it.
  out.payload = reply.substr(4);
  return out;
}

}  // namespace cadenza
