/*
 * Runs HTTP and file transfers on one worker thread with libcurl's multi interface and delivers
 * results on the main thread. send() wraps the request in a Transfer, takes its task and queues
 * it; the worker configures a curl handle, drives it and turns the outcome into a response or an
 * error. The result travels back as work posted to the main-thread queue, which settles the
 * promise. The mutex covers the list of incoming transfers, while active ones belong to the worker
 * alone. Destroying the client stops the thread and reports unfinished requests as cancelled.
 */
#include "engine/net/web_client.hpp"

#include <curl/curl.h>

#include <atomic>
#include <cassert>
#include <cctype>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// The most recently created client; each client remembers the one before it so that nested
// lifetimes can restore it.
WebClient* g_client = nullptr;

void init_curl_once() {
  // libcurl's global setup must happen once, before other use of the library.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request with what libcurl needs while it runs. curl keeps pointers to this object, its error
// buffer, header list and request body, so it lives behind a unique_ptr and its address must not
// change. The handle must have left the multi before destruction.
struct Transfer {
  WebRequest request;
  std::string url;  // as handed to libcurl
  Promise<WebResponse> promise;
  WebResponse response;
  curl_slist* header_list = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  CURL* easy = nullptr;

  ~Transfer() {
    if (header_list) curl_slist_free_all(header_list);
    if (easy) curl_easy_cleanup(easy);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->response.body.append(data, size * count);
  // libcurl treats a count different from the one it passed as a write error and aborts the
  // transfer.
  return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // A new status line starts a new answer (after a redirect or an interim 100).
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();
    return line.size();
  }
  // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "a:80". The
  // blank line that ends the headers has no colon and is skipped. Repeated names are kept in order
  // of arrival.
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return std::string(s);
  };
  t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  return line.size();
}

// Spaces and control bytes are never valid in a URL; callers that glue "file://" to a path
// would otherwise fail on a folder name with a space, so they are encoded here.
std::string escape_invalid(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    // A percent sign passes through unchanged, so encoded URLs are not encoded twice: "a b%20c"
    // becomes "a%20b%20c".
    if (c <= 0x20 || c == 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Rounds to the nearest millisecond, so 1.5 gives 1500. Zero means no limit was requested, and
// configure() then leaves libcurl's own default in place.
long to_ms(double sec) { return sec > 0 ? static_cast<long>(sec * 1000.0 + 0.5) : 0L; }

}  // namespace

// Unlike escape_invalid, this takes a raw path, so a percent sign is encoded too: "/a b%" becomes
// "/a%20b%25" after the scheme. Bytes from 0x80 up, such as UTF-8 text, stay as they are.
std::string file_url(const std::string& absolute_path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c >= 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string WebResponse::header(std::string_view name) const {
  // Names compare without regard to case and the first match wins. An absent header and an empty
  // value both return an empty string.
  for (auto& [n, v] : headers)
    if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
  return {};
}

struct WebClient::Worker {
  explicit Worker(MainThreadQueue& q) : queue(q) {
    init_curl_once();
    multi = curl_multi_init();
    // Started last, because run() uses the multi handle at once.
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    // The flag is set before the wakeup so the loop sees it on leaving the poll. The multi handle
    // is freed only after the join, since the worker still detaches transfers from it on the way
    // out.
    stopping = true;
    curl_multi_wakeup(multi);
    thread.join();
    curl_multi_cleanup(multi);
  }

  void submit(std::unique_ptr<Transfer> t) {
    // Counted before the worker can see the transfer; otherwise a quick finish could decrement
    // first and wrap the unsigned counter.
    ++in_flight;
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(t));
    }
    // Ends the worker's poll early; without it a new request could wait up to a second.
    curl_multi_wakeup(multi);
  }

  // Worker thread from here on.
  void run() {
    while (!stopping) {
      start_incoming();
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        // Both values are passed by copy, because finish() removes the handle and the message is
        // invalid after that.
        if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutdown: transfers still running are dropped and reported as cancelled.
    start_incoming();
    // Requests that were still queued have just been moved into active, so their callers get an
    // answer too.
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      post(*t, Result<WebResponse>(Error{"cancelled: " + t->request.url, 0}));
    }
    active.clear();
  }

  void start_incoming() {
    std::vector<std::unique_ptr<Transfer>> batch;
    {
      std::lock_guard lock(mutex);
      // Swapping keeps the lock short; the curl setup below runs without holding up submit().
      batch.swap(incoming);
    }
    for (auto& t : batch) {
      configure(*t);
      curl_multi_add_handle(multi, t->easy);
      active.emplace(t->easy, std::move(t));
    }
  }

  void configure(Transfer& t) {
    CURL* e = t.easy = curl_easy_init();
    const WebRequest& r = t.request;
    t.url = escape_invalid(r.url);
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a file may be requested directly, but a redirect cannot lead
    // to one.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for timeouts, which does not work well outside a program's
    // main thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "cadenza");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (long ms = to_ms(r.connect_timeout_sec)) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
    if (long ms = to_ms(r.timeout_sec)) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    for (auto& [name, value] : r.headers)
      t.header_list = curl_slist_append(t.header_list, (name + ": " + value).c_str());
    // A body given with GET or HEAD is not sent.
    bool sends_body = r.method != "GET" && r.method != "HEAD";
    if (sends_body) {
      // No "Expect: 100-continue" round trip; servers answer the whole request at once.
      t.header_list = curl_slist_append(t.header_list, "Expect:");
      if (r.method == "POST")
        curl_easy_setopt(e, CURLOPT_POST, 1L);
      else
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      // The explicit size allows zero bytes in the body. POSTFIELDS does not copy the data, so the
      // request must stay unchanged in the Transfer, and it selects POST, which is why other
      // methods replace the verb through CUSTOMREQUEST.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    } else if (r.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    if (t.header_list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.header_list);
  }

  // Takes ownership out of the map and detaches the handle before the Transfer is destroyed at the
  // end of the function.
  void finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);
    // Stays 0 for file URLs, which therefore count as successful below.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t->response.status = static_cast<int>(status);
    if (code != CURLE_OK) {
      std::string message = curl_easy_strerror(code);
      if (t->error[0]) message += std::string(": ") + t->error;
      post(*t, Result<WebResponse>(Error{message + " (" + t->request.url + ")", 0}));
    } else if (status >= 400) {
      post(*t, Result<WebResponse>(Error{"HTTP " + std::to_string(status) + " (" + t->request.url + ")",
                                         static_cast<int>(status)}));
    } else {
      post(*t, Result<WebResponse>(std::move(t->response)));
    }
  }

  // The promise moves into the posted work, so its state is only ever touched (and freed)
  // on the main thread.
  void post(Transfer& t, Result<WebResponse> result) {
    queue.post([p = std::move(t.promise), r = std::move(result)]() { p.settle(r); });
    // Drops once the result is queued, so a count of zero does not mean the promises have been
    // settled yet.
    --in_flight;
  }

  // Must outlive the worker, whose shutdown still posts cancellations to it.
  MainThreadQueue& queue;
  CURLM* multi = nullptr;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> in_flight{0};
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
};

WebClient::WebClient() : WebClient(Engine::get().queue()) {}

WebClient::WebClient(MainThreadQueue& queue) : worker_(std::make_unique<Worker>(queue)), previous_(g_client) {
  g_client = this;
}

WebClient::~WebClient() {
  // Joins the thread first, so the cancellations are queued before the previous client takes over.
  worker_.reset();
  if (g_client == this) g_client = previous_;
}

WebClient& WebClient::get() {
  assert(g_client && "no WebClient: create one after the Engine");
  return *g_client;
}

bool WebClient::exists() { return g_client != nullptr; }

Task<WebResponse> WebClient::send(WebRequest request) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  // Taken before submit(), which gives the Transfer away; the worker may finish it at once.
  Task<WebResponse> task = t->promise.task();
  worker_->submit(std::move(t));
  return task;
}

Task<WebResponse> WebClient::get(std::string url, HttpHeaders headers, double timeout_sec) {
  return send(WebRequest{.method = "GET", .url = std::move(url), .headers = std::move(headers),
                         .timeout_sec = timeout_sec});
}

Task<WebResponse> WebClient::post(std::string url, std::string body, HttpHeaders headers,
                                  double timeout_sec) {
  return send(WebRequest{.method = "POST", .url = std::move(url), .headers = std::move(headers),
                         .body = std::move(body), .timeout_sec = timeout_sec});
}

std::size_t WebClient::in_flight() const { return worker_->in_flight.load(); }

}  // namespace engine
