/*
 * Serves HTTP on a set of shards, each an io_context run by one thread, so a connection's state
 * needs no lock. The accept loop lives on the first shard and deals sockets out in rotation. On
 * its shard a Session coroutine then waits, reads, answers and writes until the connection ends.
 * The handler may reply from another thread, and AsyncHandle carries that reply back to the
 * coroutine's own thread. Stop runs on the first shard and reaches the others by posting to them;
 * Run returns once the io_contexts have run out of work.
 */
#include "server/http_server.hpp"

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include "server/board_key.hpp"

namespace cadenza::board {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A response whose body is shared bytes, kept alive until it has been written.
struct Response {
  // The span in head points into this string. Moving a Response moves only the shared pointer, so
  // the characters stay put and the span stays valid.
  ReplyBody bytes;
  http::response<http::span_body<const char>> head;
};

// A longer header fails the read with an error that Session answers with 400.
constexpr std::size_t kHeaderLimit = 16 * 1024;

struct Shard {
  asio::io_context ioc{1};
  // Keeps run() from returning while the shard has no connection. Stop resets it so the thread can
  // finish.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{ioc.get_executor()};
  // Touched only on this shard's thread.
  std::set<beast::tcp_stream*> sessions;
  // Stop cancels only the streams in here, which leaves reads and writes of a request in progress
  // alone.
  std::set<beast::tcp_stream*> idle;  // waiting for the next request
  bool stopping = false;
};

// `bytes` must not be null, since it is dereferenced here.
Response MakeResponse(http::status status, unsigned version, ReplyBody bytes, const char* contentType) {
  Response res{std::move(bytes), {status, version}};
  res.head.set(http::field::server, "cadenza-board");
  res.head.set(http::field::content_type, contentType);
  // Uses res.bytes because the parameter has been moved from. The body must be set before
  // prepare_payload, which derives Content-Length from its size.
  res.head.body() = {res.bytes->data(), res.bytes->size()};
  res.head.prepare_payload();
  return res;
}

Response TextResponse(http::status status, std::string text) {
  return MakeResponse(status, 11, std::make_shared<const std::string>(std::move(text)), "text/plain; charset=utf-8");
}

// Runs the handler and resumes the coroutine on its own thread with the reply.
template <class Token>
auto AsyncHandle(const HttpHandler& handler, std::string_view body, const std::optional<std::string>& key,
                 const std::string& address, Token&& token) {
  // The captured references and the body view point into Answer's coroutine frame, which stays
  // suspended until the reply arrives. The handler may use them until it replies, not after.
  return asio::async_initiate<Token, void(ReplyBody)>(
      [&handler, body, &key, &address](auto completion) {
        using Completion = decltype(completion);
        // std::function needs a copyable callable and the completion can only be moved, so both
        // parts sit behind a shared_ptr. The work guard keeps the shard's run() alive while the
        // reply is being prepared elsewhere.
        struct Pending {
          Completion completion;
          asio::executor_work_guard<asio::associated_executor_t<Completion>> work;
        };
        auto executor = asio::get_associated_executor(completion);
        auto pending = std::make_shared<Pending>(Pending{std::move(completion), asio::make_work_guard(executor)});
        handler(body, key, address, [pending](ReplyBody reply) {
          auto ex = pending->work.get_executor();
          // Posting brings the completion to the shard's thread, whichever thread called reply.
          asio::post(ex, [pending, reply = std::move(reply)]() mutable {
            pending->completion(std::move(reply));
            // Released explicitly, because the handler may still hold a copy of the reply callback
            // and with it this Pending.
            pending->work.reset();
          });
        });
      },
      token);
}

// Completion of a spawned coroutine: logs what ended it by an exception.
auto Logged(const char* what) {
  return [what](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      spdlog::error("{} ended: {}", what, x.what());
    }
  };
}

class Server {
 public:
  Server(const HttpOptions& options, HttpHandler handler) : options_(options), handler_(std::move(handler)) {
    // hardware_concurrency may return 0. At least one shard must exist, as Run, Accept and Session
    // index shards_[0] or divide by the shard count.
    const int n = options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    for (int i = 0; i < n; ++i) shards_.push_back(std::make_unique<Shard>());
  }

  // The acceptor and timer are locals here, and acceptor_ and grace_ point at them only for the
  // length of this call. Listening comes first, so a bind failure throws before any thread starts.
  void Run(const std::function<void(uint16_t)>& onListening) {
    Shard& first = *shards_[0];
    tcp::acceptor acceptor(first.ioc);
    Listen(acceptor);
    acceptor_ = &acceptor;
    asio::signal_set signals(first.ioc, SIGINT, SIGTERM);
    signals.async_wait([this](const beast::error_code& ec, int signal) {
      if (ec) return;
      spdlog::info("signal {}: finishing the requests in flight", signal);
      Stop();
    });
    asio::steady_timer grace(first.ioc);
    grace_ = &grace;
    asio::co_spawn(first.ioc, Accept(), Logged("accept loop"));
    onListening(acceptor.local_endpoint().port());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < shards_.size(); ++i) threads.emplace_back([s = shards_[i].get()] { s->ioc.run(); });
    // The calling thread serves the first shard, so the loop above starts at 1.
    first.ioc.run();
    for (auto& t : threads) t.join();
  }

 private:
  // Each step runs only if the ones before succeeded, so ec still holds the first failure at the
  // end.
  void Listen(tcp::acceptor& acceptor) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(options_.host, ec);
    if (ec) throw std::runtime_error("listen address '" + options_.host + "' is not an IP address");
    const tcp::endpoint endpoint(address, options_.port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
      throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", options_.host, options_.port, ec.message()));
  }

  asio::awaitable<void> Accept() {
    std::size_t next = 0;
    for (;;) {
      // With 4 shards, accepts 0 to 3 go to shards 0 to 3 and accept 4 to shard 0 again. The
      // socket is created on the shard's io_context, so its completions run on that shard's
      // thread.
      Shard& shard = *shards_[next++ % shards_.size()];
      beast::error_code ec;
      tcp::socket socket = co_await acceptor_->async_accept(shard.ioc, asio::redirect_error(asio::use_awaitable, ec));
      // Stop closes the acceptor, which aborts a pending accept. The is_open test catches an
      // accept that had already completed by then.
      if (ec == asio::error::operation_aborted || !acceptor_->is_open()) co_return;
      if (ec) {
        spdlog::warn("accept failed: {}", ec.message());
        continue;
      }
      socket.set_option(tcp::no_delay(true), ec);
      // Counted before the spawn, so Stop also sees sessions that have not begun to run.
      ++sessions_;
      asio::co_spawn(shard.ioc, Session(shard, std::move(socket)), Logged("connection"));
    }
  }

  // Waits for the first byte of the next request; false when the connection should end.
  asio::awaitable<bool> AwaitRequest(Shard& shard, beast::tcp_stream& stream, beast::flat_buffer& buffer) {
    // The last read may have brought in the start of a pipelined request. Waiting for more bytes
    // could then stall until the idle time-out.
    if (buffer.size() > 0) co_return true;
    beast::error_code ec;
    shard.idle.insert(&stream);
    stream.expires_after(options_.idleTimeout);
    const std::size_t n =
        co_await stream.async_read_some(buffer.prepare(4096), asio::redirect_error(asio::use_awaitable, ec));
    shard.idle.erase(&stream);
    if (ec) co_return false;
    buffer.commit(n);
    co_return true;
  }

  asio::awaitable<Response> Answer(http::request<http::string_body>& req, const std::string& address) {
    const std::string_view target(req.target().data(), req.target().size());
    // The query is ignored: "/?a=1" compares as "/". The path is checked before the method, so a
    // GET elsewhere gets 404, not 405.
    if (target.substr(0, target.find('?')) != options_.path)
      co_return TextResponse(http::status::not_found, "no billboard at this path; POST to " + options_.path + "\n");
    if (req.method() != http::verb::post) {
      auto res = TextResponse(http::status::method_not_allowed, "the billboard takes POST requests\n");
      res.head.set(http::field::allow, "POST");
      co_return res;
    }
    // A missing header stays nullopt, which the handler can tell from a header with an empty
    // value.
    std::optional<std::string> key;
    if (auto it = req.find(kBoardKeyHeader); it != req.end()) key = std::string(it->value());
    ReplyBody body = co_await AsyncHandle(handler_, req.body(), key, address, asio::use_awaitable);
    co_return MakeResponse(http::status::ok, req.version(), std::move(body), "application/octet-stream");
  }

  // The shard's sets hold pointers to the stream in this frame, so they are erased after the loop,
  // before the stream goes away.
  asio::awaitable<void> Session(Shard& shard, tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    shard.sessions.insert(&stream);
    beast::error_code ec;
    std::string address;
    if (auto peer = stream.socket().remote_endpoint(ec); !ec) address = peer.address().to_string();
    beast::flat_buffer buffer;
    while (!shard.stopping && co_await AwaitRequest(shard, stream, buffer)) {
      // A parser reads one message, so each request gets a new one. The buffer outlives it and
      // carries over bytes of the next request.
      http::request_parser<http::string_body> parser;
      parser.body_limit(options_.bodyLimit);
      parser.header_limit(kHeaderLimit);
      stream.expires_after(options_.requestTimeout);
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      std::optional<Response> res;
      // A client that may still be listening gets 413 or 400. A connection that timed out, closed
      // or was cancelled gets no reply.
      if (ec == http::error::body_limit)
        res = TextResponse(http::status::payload_too_large,
                           fmt::format("the request body is over {} bytes\n", options_.bodyLimit));
      else if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
               ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
        break;
      else if (ec)
        res = TextResponse(http::status::bad_request, "malformed HTTP request: " + ec.message() + "\n");
      else
        res = co_await Answer(parser.get(), address);
      // After a failed read the start of the next request is unknown, so the connection closes.
      // Testing `stopping` here lets a shutdown that began during the handler end the connection
      // after this reply.
      res->head.keep_alive(!ec && parser.get().keep_alive() && !shard.stopping);
      // Starts the time afresh, so the handler's time is not taken from the client's time to read
      // the reply.
      stream.expires_after(options_.requestTimeout);
      co_await http::async_write(stream, res->head, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !res->head.keep_alive()) break;
    }
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    shard.sessions.erase(&stream);
    shard.idle.erase(&stream);
    // The timer belongs to the first shard's thread, hence the post. Without the cancel, the
    // pending timer would hold up Run for the whole grace time.
    if (--sessions_ == 0 && stopped_) asio::post(shards_[0]->ioc, [this] { grace_->cancel(); });
  }

  // On the first shard's thread.
  void Stop() {
    // Set before sessions_ is read below, while Session decrements before it reads stopped_.
    // Whichever order the threads take, either Stop sees zero or the last session cancels the
    // timer.
    stopped_ = true;
    beast::error_code ec;
    acceptor_->close(ec);
    // The sets belong to the shards' threads, so the work is posted rather than done here.
    for (auto& shard : shards_)
      asio::post(shard->ioc, [s = shard.get()] {
        s->stopping = true;
        for (auto* stream : s->idle) stream->cancel();
        s->work.reset();
      });
    if (sessions_ == 0) return;
    grace_->expires_after(options_.shutdownGrace);
    grace_->async_wait([this](const beast::error_code& e) {
      if (e) return;
      spdlog::warn("shutdown grace over: closing the connections still open");
      for (auto& shard : shards_)
        asio::post(shard->ioc, [s = shard.get()] {
          // Cancelled reads and writes complete with an error, which makes each Session leave its
          // loop.
          for (auto* stream : s->sessions) stream->cancel();
        });
    });
  }

  HttpOptions options_;
  HttpHandler handler_;
  std::vector<std::unique_ptr<Shard>> shards_;
  tcp::acceptor* acceptor_ = nullptr;
  asio::steady_timer* grace_ = nullptr;
  // Raised on the first shard's thread and lowered on the thread of whichever shard ran the
  // session.
  std::atomic<int> sessions_{0};
  std::atomic<bool> stopped_{false};
};

}  // namespace

void ServeHttp(const HttpOptions& options, HttpHandler handler, const std::function<void(uint16_t)>& onListening) {
  Server server(options, std::move(handler));
  server.Run(onListening);
}

}  // namespace cadenza::board
