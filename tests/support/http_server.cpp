/*
 * Serves HTTP on loopback sockets for tests. An acceptor thread waits on the listening socket and
 * a wake pipe and starts a worker for each connection; the worker reads one request, records it,
 * picks an answer and closes the socket. An exact route comes first, then the folders, then a 404.
 * One mutex guards the routes, folders, recorded requests, worker list and open sockets, and it is
 * not held during handlers or socket I/O. Shutdown stops the acceptor before the workers, so the
 * worker list can no longer grow while it is being joined.
 */
#include "tests/support/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cadenza::test {

namespace {

std::string lower(std::string s) {
  // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  // The carriage return is stripped at the end because std::getline splits on the newline alone: "
  // text/plain\r" becomes "text/plain".
  std::size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Reads one request: head up to the blank line, then Content-Length bytes of body.
bool read_request(int fd, HttpRequest& out) {
  std::string data;
  char buf[4096];
  std::size_t head_end;
  // The whole buffer is searched after each read, so a blank line split across two reads is still
  // found. Closing early, or passing 1 MiB without one, fails the request.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > (1u << 20)) return false;
  }
  std::istringstream head(data.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream request_line(line);
  std::string target, version;
  request_line >> out.method >> target >> version;
  std::size_t q = target.find('?');
  // For "/a?x=1" the path is "/a" and the query "x=1". Without a '?', q is npos and substr returns
  // the whole target.
  out.path = target.substr(0, q);
  out.query = q == std::string::npos ? "" : target.substr(q + 1);
  while (std::getline(head, line)) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    out.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  std::size_t length = 0;
  if (auto it = out.headers.find("content-length"); it != out.headers.end())
    length = static_cast<std::size_t>(std::stoull(it->second));
  // The reads for the head may already have brought in part of the body, so the loop below fetches
  // just the rest.
  out.body = data.substr(head_end + 4);
  while (out.body.size() < length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.body.append(buf, static_cast<std::size_t>(n));
  }
  // Cuts off bytes beyond the declared length; with no Content-Length the body ends up empty.
  out.body.resize(length);
  return true;
}

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  return it == headers.end() ? std::string() : it->second;
}

HttpServer::HttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket failed");
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port. getsockname() reads it back below, before the
  // constructor returns, so url() works at once.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe(wake_pipe_) != 0) throw std::runtime_error("pipe failed");
  // Started last, because the loop uses both the listening socket and the pipe.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  {
    // Setting the flag under the mutex keeps a worker in wait_ms() from missing the notification
    // between its check and its sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  char c = 1;
  // The acceptor polls without a timeout, so this byte is what wakes it.
  [[maybe_unused]] ssize_t n = ::write(wake_pipe_[1], &c, 1);
  acceptor_.join();
  {
    // Unblock workers still reading from a client that went quiet.
    std::lock_guard lock(mutex_);
    // Shuts the sockets down but leaves closing to the workers, which own them; a blocked recv()
    // then returns.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // No new workers can start now; join the ones still answering.
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // The threads are moved out so that joining happens without the mutex, which a finishing
    // worker needs to remove its socket from the list.
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  ::close(listen_fd_);
  ::close(wake_pipe_[0]);
  ::close(wake_pipe_[1]);
}

std::string HttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::route(const std::string& method, const std::string& path, HttpResponse response) {
  route(method, path, [response](const HttpRequest&) { return response; });
}

void HttpServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Registering the same method and path again replaces the earlier handler.
  routes_[{method, path}] = std::move(handler);
}

void HttpServer::serve_folder(const std::string& prefix, const std::filesystem::path& folder) {
  std::lock_guard lock(mutex_);
  folders_.emplace_back(prefix, folder);
}

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so a test can walk through it while workers add more.
  return requests_;
}

void HttpServer::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void HttpServer::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0 || stopping_) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Listed before its worker starts, so the worker's removal at the end finds it.
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

bool HttpServer::wait_ms(int ms) {
  std::unique_lock lock(mutex_);
  // The mutex is released while waiting, so other connections carry on. The predicate's value is
  // returned negated: true after the full delay, false on a stop.
  return !stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

HttpResponse HttpServer::answer(const HttpRequest& request) {
  Handler handler;
  std::vector<std::pair<std::string, std::filesystem::path>> folders;
  {
    std::lock_guard lock(mutex_);
    if (auto it = routes_.find({request.method, request.path}); it != routes_.end())
      handler = it->second;
    // Handler and folders are copied so that the handler runs unlocked and may itself call route()
    // or requests().
    folders = folders_;
  }
  if (handler) return handler(request);
  if (request.method == "GET") {
    for (auto& [prefix, folder] : folders) {
      // A match at position 0 means the path starts with the prefix. With prefix "/files/", the
      // path "/files/a.txt" looks up "a.txt" in the folder.
      if (request.path.rfind(prefix, 0) != 0) continue;
      std::filesystem::path file = folder / request.path.substr(prefix.size());
      std::ifstream in(file, std::ios::binary);
      // Opening a directory as a stream can succeed, hence the second test. A miss moves on to the
      // next folder.
      if (!in || std::filesystem::is_directory(file)) continue;
      std::ostringstream bytes;
      bytes << in.rdbuf();
      return HttpResponse{.status = 200, .body = bytes.str()};
    }
  }
  return HttpResponse{.status = 404, .body = "not found"};
}

void HttpServer::serve(int fd) {
  HttpRequest request;
  if (read_request(fd, request)) {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer is sent, so a client that has its response will also find its
      // request in requests().
      requests_.push_back(request);
    }
    HttpResponse response = answer(request);
    // A stop during the delay skips the response, and the connection just closes.
    if (response.delay_ms <= 0 || wait_ms(response.delay_ms)) {
      std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
      bool has_length = false;
      for (auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        has_length = has_length || lower(name) == "content-length";
      }
      // A Content-Length set by the test takes precedence, even if it differs from the body size.
      if (!has_length) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
      head += "Connection: close\r\n\r\n";
      if (send_all(fd, head.data(), head.size())) {
        if (response.reset_mid_body) {
          // The head has announced the full length: for a 10-byte body it says 10, and 5 are sent
          // before the reset.
          send_all(fd, response.body.data(), response.body.size() / 2);
          // A zero linger time makes close() send RST instead of FIN.
          linger hard{1, 0};
          ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        } else {
          send_all(fd, response.body.data(), response.body.size());
          ::shutdown(fd, SHUT_WR);
        }
      }
    }
  }
  {
    std::lock_guard lock(mutex_);
    // Removed before the close, since the system may reuse the number at once and the destructor
    // would then shut down a different socket.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  }
  ::close(fd);
}

}  // namespace cadenza::test
