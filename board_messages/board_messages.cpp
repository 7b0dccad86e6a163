/*
 * Compares and hashes protobuf messages through their common base class, so one implementation
 * serves the different message types.
 */
#include "board_messages/board_messages.hpp"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <string>

namespace PianoBillboardHttpServer {

const google::protobuf::FileDescriptor* PianoBillboardHttpDataReflection::Descriptor() {
  return UserInfo::descriptor()->file();
}

bool MessagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b) {
  return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

std::size_t MessageHash(const google::protobuf::Message& message) {
  std::string bytes;
  {
    // This scope must close before bytes is read: the coded stream trims its unused buffer space
    // from the string when it is destroyed.
    google::protobuf::io::StringOutputStream raw(&bytes);
    google::protobuf::io::CodedOutputStream out(&raw);
    out.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&out);
  }
  // The type name keeps equal bytes of different types apart, such as two empty messages.
  return std::hash<std::string>{}(message.GetDescriptor()->full_name() + '\0' + bytes);
}

}  // namespace PianoBillboardHttpServer
