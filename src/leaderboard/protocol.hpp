#pragma once
// One request to the billboard server: built once by the ProtocolFactory, sent once, answered
// through two callbacks on the main thread. Every request ends in exactly one of them:
//   - onSuccess when the reply's state word is 0 (and, for Send<T>, its payload is a whole T);
//   - onFail(text) otherwise: the server's error text ("无错误描述" when it sent none), or a
//     plain text for a missing server address, a network error, an HTTP error status, a reply
//     shorter than the state word, or a payload that is not a T.
// A throwing onSuccess is logged; onFail does not follow it. Both forms give up after 10 s.
// The request keeps itself alive until its answer is in, so it outlives the scene that sent it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/web_client.hpp"
#include "src/leaderboard/socket_extend.hpp"

namespace cadenza {

class Protocol : public std::enable_shared_from_this<Protocol> {
 public:
  static constexpr double kTimeoutSec = 10.0;
  using FailHandler = std::function<void(const std::string& text)>;

  Protocol(ProtocolEnum code, std::string body, std::string uri);

  ProtocolEnum protocolEnum;
  ProtocolStateEnum stateEnum = ProtocolStateEnum::Success;  // of the last reply read
  const std::string sendBuffer;
  const std::string uri;
  engine::HttpHeaders headers;  // sent besides the content type (the board key of SendUserInfo)

  void Send(std::function<void()> onSuccess, FailHandler onFail);
  template <class T>
  void Send(std::function<void(const T&)> onSuccess, FailHandler onFail) {
    Post(
        [onSuccess = std::move(onSuccess)](std::string_view payload) -> std::optional<std::string> {
          auto message = SocketExtend::Deserialize<T>(payload);
          if (!message) return "billboard reply is not a " + T::descriptor()->full_name();
          if (onSuccess) onSuccess(*message);
          return std::nullopt;
        },
        std::move(onFail));
  }

 private:
  // Handles a successful payload; returns an error text to report through onFail instead.
  using PayloadHandler = std::function<std::optional<std::string>(std::string_view payload)>;
  void Post(PayloadHandler onPayload, FailHandler onFail);
  void Answer(std::string_view reply, const PayloadHandler& onPayload, const FailHandler& onFail);
};

}  // namespace cadenza
