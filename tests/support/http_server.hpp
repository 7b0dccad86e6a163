#pragma once
// A small real HTTP/1.1 server for tests. It listens on 127.0.0.1 on an ephemeral port and
// answers on its own threads (one per connection, each connection closed after one exchange).
//
//   cadenza::test::HttpServer server;
//   server.route("GET", "/hello", {.status = 200, .body = "hi"});
//   client.get(server.url("/hello"));
//   EXPECT_EQ(server.requests().at(0).path, "/hello");
//
// Routes match method and path exactly (the query string is not part of the path); a handler
// route can compute its answer from the request. Unrouted requests get 404.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cadenza::test {

struct HttpRequest {
  std::string method;
  std::string path;   // without the query string, still percent-encoded
  std::string query;  // after '?', empty when none
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The header's value, or "" when absent; `name` in any case.
  std::string header(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delay_ms = 0;             // wait before answering (cut short when the server stops)
  bool reset_mid_body = false;  // send the headers and half the body, then reset the connection
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpServer();  // listening when constructed
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path = "/") const;

  // Routes; any thread, also while serving.
  void route(const std::string& method, const std::string& path, HttpResponse response);
  void route(const std::string& method, const std::string& path, Handler handler);
  // GET <prefix><relative path> answers with the file's bytes (404 when missing).
  void serve_folder(const std::string& prefix, const std::filesystem::path& folder);

  // Every complete request received so far, in arrival order.
  std::vector<HttpRequest> requests() const;
  void clear_requests();

 private:
  void accept_loop();
  void serve(int fd);
  HttpResponse answer(const HttpRequest& request);
  bool wait_ms(int ms);  // false when the server stopped meanwhile

  int listen_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::vector<std::pair<std::string, std::filesystem::path>> folders_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;  // connections being served, shut down when the server stops
};

}  // namespace cadenza::test
