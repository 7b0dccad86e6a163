/*
 * Builds billboard requests from one cached factory component. Instance finds or creates that
 * component and reads the server address, and both Create forms copy the address into the request.
 */
#include "src/leaderboard/protocol_factory.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/storage/settings.hpp"

namespace cadenza {

ProtocolFactory* ProtocolFactory::Instance() {
  if (instance) return instance;
  if (!engine::Engine::exists()) return nullptr;
  auto& engine = engine::Engine::get();
  instance = engine.find_component<ProtocolFactory>();
  if (!instance) instance = &engine.persistent().create("ProtocolFactory").add_component<ProtocolFactory>();
  // Read only when the pointer is filled; a later change of the setting is not seen while it stays
  // cached.
  instance->uri = engine::Settings::current().get_string("billboard_base_url", "");
  return instance;
}

void ProtocolFactory::on_destroy() {
  if (instance == this) instance = nullptr;
}

std::shared_ptr<Protocol> ProtocolFactory::Create(ProtocolEnum code) const {
  // The explicit length keeps the zero byte; a plain "\0" literal would convert to an empty view.
  return std::make_shared<Protocol>(code, SocketExtend::AddRequestHead(std::string_view("\0", 1), code), uri);
}

std::shared_ptr<Protocol> ProtocolFactory::Create(ProtocolEnum code, const google::protobuf::Message& message) const {
  return std::make_shared<Protocol>(code, SocketExtend::AddRequestHead(SocketExtend::Serialize(message), code), uri);
}

}  // namespace cadenza
