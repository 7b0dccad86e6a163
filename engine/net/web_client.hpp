#pragma once
// Web requests on libcurl: GET and POST with headers, body and time limits, for http://,
// https:// and file:// addresses through the same path.
//
// One worker thread drives every transfer through a curl multi handle. Results are posted to
// the main-thread queue and settle their Task there, between frames. A 4xx/5xx answer or a
// network failure settles the task with engine::Error (code = HTTP status, 0 for transport
// failures), never with success. Nothing is retried here; callers decide.
//
// The app (or a test) creates one WebClient after the Engine and destroys it before; the newest
// live one is WebClient::get(). Destroying it cancels transfers still running: their tasks fail
// with "cancelled" when the queue is next drained.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "engine/core/task.hpp"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
  std::string method = "GET";  // "GET" or "POST" (any other verb is sent as a custom request)
  std::string url;
  HttpHeaders headers;
  std::string body;               // sent for POST (also when empty)
  double connect_timeout_sec = 0; // 0: libcurl's default
  double timeout_sec = 0;         // whole transfer; 0: no limit
};

struct WebResponse {
  int status = 0;      // HTTP status; 0 for file:// addresses
  HttpHeaders headers; // of the final answer, names as sent
  std::string body;    // raw bytes

  const std::string& bytes() const { return body; }
  std::string_view text() const { return body; }  // the bytes read as UTF-8
  // The first header of that name (any case), or "".
  std::string header(std::string_view name) const;
};

// "file://" URL of an absolute path, percent-encoded so any file name (spaces, '#', '%') works.
std::string file_url(const std::string& absolute_path);

class WebClient {
 public:
  // Posts results to `queue`; by default the current Engine's queue.
  WebClient();
  explicit WebClient(MainThreadQueue& queue);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  static WebClient& get();
  static bool exists();

  // Requests. Main thread.
  Task<WebResponse> send(WebRequest request);
  Task<WebResponse> get(std::string url, HttpHeaders headers = {}, double timeout_sec = 0);
  Task<WebResponse> post(std::string url, std::string body, HttpHeaders headers = {},
                         double timeout_sec = 0);

  // Transfers started and not yet finished (any thread; for tests and diagnostics).
  std::size_t in_flight() const;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
  WebClient* previous_ = nullptr;
};

}  // namespace engine
