/*
 * Runs the board program as a child process and talks to it over loopback HTTP. BoardServer builds
 * the command line, waits for the line that names the port, and keeps that port for clients to
 * connect to. HttpClient sends raw bytes and cuts replies out of a buffer that lives as long as
 * the connection, so one socket can carry many requests. Call frames an operation code and
 * message, posts them and splits the answer into state and payload; SendUser and GetBillboard
 * build on it.
 */
#include "tests/server/board_process.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "server/board_frame.hpp"

namespace cadenza::test {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(120);  // a sanitized build on a busy 2-core machine
// Bounds a single recv, not a whole reply: the time-out starts afresh on each call.
constexpr int kReceiveLimitSec = 60;

std::string Lower(std::string s) {
  // tolower is undefined for a negative char, so the byte is made unsigned first.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::filesystem::path PackDir() { return std::filesystem::path(CADENZA_SOURCE_DIR) / "content" / "pack"; }

void TestClock::Set(std::chrono::sys_seconds t) {
  now_ = t;
  // The time is written to a second file and renamed over the real one, so a server reading the
  // clock finds the old or the new time, not half a number. The inner scope closes the stream, and
  // so flushes it, before the rename.
  const auto temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << t.time_since_epoch().count() << "\n";
  }
  std::filesystem::rename(temp, file_);
}

BoardServer::BoardServer(const std::filesystem::path& dir, const TestClock& clock, std::string store,
                         std::map<std::string, std::string> options)
    : dir_(dir), clock_(clock), store_(std::move(store)) {
  // Port 0 lets the system choose a free port, which Start then reads back from the program's
  // output.
  options_ = {{"--listen", "127.0.0.1:0"}, {"--threads", "2"},          {"--snapshot-interval-ms", "0"},
              {"--address-rate", "0"},      {"--log-level", "info"},    {"--redis-workers", "2"}};
  for (auto& [k, v] : options) options_[k] = v;
  Start();
}

void BoardServer::Start() {
  std::vector<std::string> argv{CADENZA_BOARD_BIN, "--store", store_, "--pack", PackDir().string()};
  for (const auto& [k, v] : options_)
    if (!v.empty()) {
      argv.push_back(k);
      argv.push_back(v);
    }
  process_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"CADENZA_BOARD_CLOCK_FILE=" + clock_.file().string()},
                                            dir_ / "board.log", true);
  const std::string line = process_->WaitForLine("listening on", kStartLimit);
  const auto colon = line.rfind(':');
  if (line.empty() || colon == std::string::npos) throw std::runtime_error("cadenza-board did not start:\n" + Log());
  port_ = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
}

int BoardServer::Stop() {
  process_->Signal(SIGTERM);
  return process_->Wait();
}

void BoardServer::Kill() {
  process_->Signal(SIGKILL);
  // Waiting here means a following Start or RunCommand does not meet the old process still holding
  // the store.
  process_->Wait();
}

void BoardServer::Signal(int signal) { process_->Signal(signal); }

int BoardServer::Wait() { return process_->Wait(); }

std::string BoardServer::Log() const {
  std::ifstream in(dir_ / "board.log");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int BoardServer::RunCommand(std::vector<std::string> args) const {
  // The options given to the constructor are not passed on; a command gets the store, the pack,
  // the test clock and its own arguments.
  std::vector<std::string> argv{CADENZA_BOARD_BIN, "--store", store_, "--pack", PackDir().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess p(argv, {"CADENZA_BOARD_CLOCK_FILE=" + clock_.file().string()}, dir_ / "command.log", false);
  return p.Wait();
}

HttpClient::HttpClient(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  const timeval limit{kReceiveLimitSec, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // Small writes go out at once, which matters to tests that send a request in pieces.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

HttpClient::~HttpClient() { ::close(fd_); }

void HttpClient::SendOnly(const std::string& raw) {
  std::size_t done = 0;
  while (done < raw.size()) {
    // With MSG_NOSIGNAL a vanished server gives an error instead of a SIGPIPE that would end the
    // test process. SendOnly then stops quietly, and the caller learns of the loss when it reads.
    const ssize_t n = ::send(fd_, raw.data() + done, raw.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

HttpReply HttpClient::ReadReply() {
  HttpReply reply;
  auto fill = [&] {
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    buffered_.append(buffer, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t end;
  // Bytes left over from an earlier read are searched first, so recv is called only when the
  // header block is not yet complete.
  while ((end = buffered_.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return reply;
  const std::string head = buffered_.substr(0, end);
  buffered_.erase(0, end + 4);
  // The status is the three characters after the first space, 200 in "HTTP/1.1 200 OK".
  reply.status = std::stoi(head.substr(head.find(' ') + 1, 3));
  // pos stands on the line break before each header. The final break was cut off with the blank
  // line, so the last header runs to the end of head and ends the loop.
  for (std::size_t pos = head.find("\r\n"); pos != std::string::npos;) {
    const auto next = head.find("\r\n", pos + 2);
    const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    if (const auto colon = line.find(':'); colon != std::string::npos)
      reply.headers[Lower(line.substr(0, colon))] = line.substr(line.find_first_not_of(' ', colon + 1));
    pos = next;
  }
  const std::size_t length = std::stoul(reply.headers.count("content-length") ? reply.headers["content-length"] : "0");
  // If the body is cut short an empty reply is returned, since the one being filled already holds
  // a status that would pass for a full answer.
  while (buffered_.size() < length)
    if (!fill()) return HttpReply{};
  reply.body = buffered_.substr(0, length);
  // Whatever follows the body belongs to the next reply and stays in the buffer.
  buffered_.erase(0, length);
  return reply;
}

HttpReply HttpClient::Send(const std::string& raw) {
  SendOnly(raw);
  return ReadReply();
}

HttpReply HttpClient::Post(const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers,
                           const std::string& path) {
  std::string raw = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  raw += "Content-Type: application/octet-stream;charset=UTF-8\r\n";
  for (const auto& [k, v] : headers) raw += k + ": " + v + "\r\n";
  raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return Send(raw);
}

bool HttpClient::PeerClosed() {
  char c;
  // Only an orderly close gives 0; a time-out or a reset gives -1 and so false. A waiting byte is
  // consumed and also gives false, so read any due reply first.
  return ::recv(fd_, &c, 1, 0) == 0;
}

BoardReply Call(HttpClient& client, int32_t code, const std::string& message, const std::optional<std::string>& key) {
  std::vector<std::pair<std::string, std::string>> headers;
  if (key) headers.emplace_back("X-Board-Key", *key);
  const HttpReply http = client.Post(board::FrameRequest(code, message), headers);
  BoardReply reply;
  reply.status = http.status;
  // The split is made whatever the HTTP status, so check status as well where an HTTP error is
  // possible. With no readable number, as after a lost connection, state stays -1.
  if (auto state = board::ReadInt32(http.body)) {
    reply.state = *state;
    reply.payload = http.body.substr(4);
  }
  return reply;
}

BoardReply SendUser(HttpClient& client, const pb::UserInfo& user, const std::optional<std::string>& key) {
  return Call(client, 3, user.SerializeAsString(), key);
}

pb::BillboardData GetBillboard(HttpClient& client) {
  // Built by count because the literal "\0" would convert to an empty string.
  const BoardReply reply = Call(client, 2, std::string(1, '\0'));
  pb::BillboardData data;
  if (reply.state != 0 || !data.ParseFromString(reply.payload))
    throw std::runtime_error("GetBillboard failed: state " + std::to_string(reply.state) + " " + reply.payload);
  return data;
}

pb::UserInfo MakeUser(const std::string& id, int32_t total, int32_t week, int32_t month, const std::string& name) {
  pb::UserInfo u;
  u.set_userid(id);
  u.set_username(name);
  u.set_totalpoint(total);
  u.set_weekpoint(week);
  u.set_monthpoint(month);
  u.set_country("DE");
  u.set_head("EN108");
  u.set_isvip(true);
  u.set_datetime("12/18/2026 00:00:00");
  return u;
}

const pb::UserInfo* FindUser(const pb::BillboardInfo& board, const std::string& id) {
  for (const auto& u : board.userrecordlist())
    if (u.userid() == id) return &u;
  return nullptr;
}

}  // namespace cadenza::test
