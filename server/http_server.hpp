#pragma once
// The board server's HTTP/1.1 side (Boost.Beast over Asio, C++20 coroutines): one io_context
// and thread per shard, connections dealt to the shards in turn, keep-alive, a body limit, an
// idle time-out between requests and a time limit on each request (slow clients). SIGTERM or
// SIGINT stops accepting, lets requests in flight finish (up to the grace time) and returns.
// POST to the configured path goes to the handler; other paths answer 404, other methods 405,
// malformed requests 400 and bodies over the limit 413, each with a text body.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cadenza::board {

struct HttpOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 5555;  // 0: any free port (reported to onListening)
  std::string path = "/";
  int threads = 0;       // 0: one per core
  std::size_t bodyLimit = 64 * 1024;
  std::chrono::seconds idleTimeout{30};
  std::chrono::seconds requestTimeout{10};
  std::chrono::seconds shutdownGrace{10};
};

// The reply body, shared so that a prepared reply is sent without a copy.
using ReplyBody = std::shared_ptr<const std::string>;
// `reply` may run on any thread, once.
using HttpHandler = std::function<void(std::string_view body, const std::optional<std::string>& boardKey,
                                       const std::string& address, std::function<void(ReplyBody)> reply)>;

// Binds and listens, calls `onListening` with the bound port, serves until SIGTERM or SIGINT,
// then returns once the requests in flight are answered. Throws std::runtime_error when the
// address cannot be bound.
void ServeHttp(const HttpOptions& options, HttpHandler handler, const std::function<void(uint16_t)>& onListening);

}  // namespace cadenza::board
