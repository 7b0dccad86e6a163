#pragma once
// The real cadenza-board for a test: started on a free loopback port with the repository's
// content pack and a test clock file, ready once it prints its "listening" line; a small
// HTTP/1.1 client with keep-alive; and the billboard calls on top of it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board_messages/PianoBillboardHttpData.pb.h"
#include "tests/server/child_process.hpp"

namespace cadenza::test {

namespace pb = PianoBillboardHttpServer;

// The time the server reads (CADENZA_BOARD_CLOCK_FILE).
class TestClock {
 public:
  explicit TestClock(std::filesystem::path file) : file_(std::move(file)) {}
  void Set(std::chrono::sys_seconds t);
  void Advance(std::chrono::seconds d) { Set(now_ + d); }
  std::chrono::sys_seconds Now() const { return now_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::chrono::sys_seconds now_{};
};

// `options` replace or add to the test defaults (--snapshot-interval-ms 0, --address-rate 0, ...);
// an empty value drops a default.
class BoardServer {
 public:
  BoardServer(const std::filesystem::path& dir, const TestClock& clock, std::string store,
              std::map<std::string, std::string> options = {});
  uint16_t port() const { return port_; }
  void Start();      // again after Kill or Stop
  int Stop();        // SIGTERM; the exit code
  void Kill();       // SIGKILL
  void Signal(int signal);
  int Wait();        // the exit code
  std::string Log() const;
  // Runs `cadenza-board <args> --store <store> --pack <pack>` to its end; the exit code.
  int RunCommand(std::vector<std::string> args) const;

 private:
  std::filesystem::path dir_;
  const TestClock& clock_;
  std::string store_;
  std::map<std::string, std::string> options_;
  uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

struct HttpReply {
  int status = 0;  // 0: no reply (connection closed or timed out)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class HttpClient {
 public:
  explicit HttpClient(uint16_t port);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpReply Post(const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers = {},
                 const std::string& path = "/");
  // Raw bytes; then one reply is read (or the close seen).
  HttpReply Send(const std::string& raw);
  void SendOnly(const std::string& raw);
  HttpReply ReadReply();
  bool PeerClosed();  // the server has closed this connection (waits up to the receive limit)

 private:
  int fd_ = -1;
  std::string buffered_;
};

struct BoardReply {
  int32_t state = -1;
  std::string payload;  // message bytes (state 0) or the error text
  int status = 0;
};

BoardReply Call(HttpClient& client, int32_t code, const std::string& message,
                const std::optional<std::string>& key = std::nullopt);
BoardReply SendUser(HttpClient& client, const pb::UserInfo& user, const std::optional<std::string>& key = std::nullopt);
pb::BillboardData GetBillboard(HttpClient& client);

pb::UserInfo MakeUser(const std::string& id, int32_t total, int32_t week, int32_t month, const std::string& name = "Ana");
const pb::UserInfo* FindUser(const pb::BillboardInfo& board, const std::string& id);

// The content pack of this checkout.
std::filesystem::path PackDir();

}  // namespace cadenza::test
