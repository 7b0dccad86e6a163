/*
 * Sends one POST to the billboard server and turns the reply into one of two callbacks. Both forms
 * of Send wrap the caller's handler as a payload handler and pass it to Post, which checks that a
 * request is possible and starts it. When the response arrives, Answer reads the state word and
 * chooses between payload and error text. The state is stored in the object before either callback
 * runs, so a callback can read it.
 */
#include "src/leaderboard/protocol.hpp"

#include <spdlog/spdlog.h>

#include <exception>

#include "engine/net/web_client.hpp"

namespace cadenza {

Protocol::Protocol(ProtocolEnum code, std::string body, std::string address)
    : protocolEnum(code), sendBuffer(std::move(body)), uri(std::move(address)) {}

void Protocol::Send(std::function<void()> onSuccess, FailHandler onFail) {
  // The payload is ignored here: the state word alone decides success.
  Post(
      [onSuccess = std::move(onSuccess)](std::string_view) -> std::optional<std::string> {
        if (onSuccess) onSuccess();
        return std::nullopt;
      },
      std::move(onFail));
}

void Protocol::Post(PayloadHandler onPayload, FailHandler onFail) {
  auto fail = [&onFail](const std::string& text) {
    if (onFail) onFail(text);
  };
  // These two checks call onFail before Post returns, so a caller must be ready for its answer
  // inside Send.
  if (uri.empty()) return fail("no billboard server");
  if (!engine::WebClient::exists()) return fail("no web client");
  engine::WebRequest request;
  request.method = "POST";
  request.url = uri;
  request.body = sendBuffer;
  request.headers = {{"Content-Type", "application/octet-stream;charset=UTF-8"}};
  request.headers.insert(request.headers.end(), headers.begin(), headers.end());
  request.timeout_sec = kTimeoutSec;
  // shared_from_this needs an owning shared_ptr, such as the one from the factory's make_shared;
  // without one it throws std::bad_weak_ptr.
  engine::WebClient::get().send(std::move(request)).on_done(
      [self = shared_from_this(), onPayload = std::move(onPayload),
       onFail = std::move(onFail)](const engine::Result<engine::WebResponse>& r) {
        if (!r.ok()) {
          spdlog::warn("billboard {} failed: {}", ToString(self->protocolEnum), r.error().message);
          if (onFail) onFail("billboard request failed: " + r.error().message);
          return;
        }
        spdlog::info("billboard {}: HTTP {}, {} bytes", ToString(self->protocolEnum), r.value().status,
                     r.value().body.size());
        self->Answer(r.value().body, onPayload, onFail);
      });
}

void Protocol::Answer(std::string_view reply, const PayloadHandler& onPayload, const FailHandler& onFail) {
  auto fail = [&onFail](const std::string& text) {
    if (onFail) onFail(text);
  };
  const BillboardReply r = SocketExtend::ReadReply(reply);
  if (r.kind == BillboardReply::Kind::TooShort)
    return fail("billboard reply too short: " + std::to_string(reply.size()) + " bytes");
  stateEnum = static_cast<ProtocolStateEnum>(r.state);
  if (r.kind == BillboardReply::Kind::Failure) return fail(r.text);
  std::optional<std::string> error;
  try {
    error = onPayload(r.payload);
  } catch (const std::exception& e) {
    // The request was answered through onSuccess already; a second answer would contradict it.
    spdlog::error("billboard {} success handler failed: {}", ToString(protocolEnum), e.what());
    return;
  } catch (...) {
    spdlog::error("billboard {} success handler failed", ToString(protocolEnum));
    return;
  }
  // Outside the try block, so an exception from onFail is not logged as one from the success
  // handler.
  if (error) fail(*error);
}

}  // namespace cadenza
