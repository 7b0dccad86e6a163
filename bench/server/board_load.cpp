// A bounded load generator for cadenza-board on loopback, and the seed file it runs against.
//   board_load seed FILE --players N          a BillboardData of N players (all-time board)
//   board_load run --port P [--connections 64] [--requests 1000000] [--seconds 60]
//                  [--write-percent 10] [--threads 4] [--run-id TEXT]
// A run stops after the request count or the time limit, whichever comes first, and prints one
// JSON line: requests per second and p50 / p99 / p99.9 latency of reads and writes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <boost/asio.hpp>
#include <fmt/format.h>

#include "board_messages/PianoBillboardHttpData.pb.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
namespace pb = PianoBillboardHttpServer;

// Settings of one run. The request count is a total shared by all connections, not a figure for
// each, and the connections are split over the threads: 64 over 4 gives 16 per thread.
struct RunOptions {
  int port = 5555;
  int connections = 64;
  long requests = 1000000;
  int seconds = 60;
  int writePercent = 10;
  int threads = 4;
  std::string runId = "load";
};

// Results of one thread. Its connections all run on that thread, so they append without a lock;
// Run merges the sets after the join. Refused replies are also in the latency lists.
struct Samples {
  std::vector<uint32_t> reads, writes;  // microseconds
  long errors = 0;                      // transport failures
  long refused = 0;                     // state 1 replies
};

std::string Http(const std::string& body) {
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream;charset=UTF-8\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Puts the code in front of the message as four bytes, lowest first, whatever the host's byte
// order: code 3 becomes 03 00 00 00.
std::string Frame(int32_t code, const std::string& message) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return out + message;
}

// The points follow from n, so a run can be repeated with the same values: n = 61234 gives a total
// of 1000 + 1234 = 2234 and a week and month of 234.
std::string WriteRequest(const std::string& id, int n) {
  pb::UserInfo u;
  u.set_userid(id);
  u.set_username("Load" + std::to_string(n % 1000));
  u.set_totalpoint(1000 + n % 60000);
  u.set_weekpoint(n % 1000);
  u.set_monthpoint(n % 1000);
  u.set_country("DE");
  u.set_head("EN108");
  return Http(Frame(3, u.SerializeAsString()));
}

// One keep-alive connection issuing requests until the shared budget or the deadline runs out.
asio::awaitable<void> Connection(const RunOptions& o, int index, std::atomic<long>& budget, Clock::time_point deadline,
                                 Samples& out) {
  auto ex = co_await asio::this_coro::executor;
  tcp::socket socket(ex);
  co_await socket.async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(o.port)},
                                asio::use_awaitable);
  // Without this, small requests could be held back to be merged, and that wait would show up in
  // the latencies.
  socket.set_option(tcp::no_delay(true));
  const std::string read = Http(Frame(2, std::string(1, '\0')));
  std::string buffer;
  // Starting at index and stepping by the connection count keeps the numbers, and so the user ids,
  // distinct across connections: with 64, connection 3 uses 3, 67, 131.
  for (long n = index;; n += o.connections) {
    // fetch_sub returns the value before the subtraction, so the caller that sees 1 takes the last
    // request. The deadline is checked only here, between requests; a reply already awaited is
    // still read to its end.
    if (budget.fetch_sub(1) <= 0 || Clock::now() >= deadline) co_return;
    // At 10 percent, numbers ending in 00 to 09 are writes. The share holds over the whole run,
    // not per connection: with 100 connections each one would send only writes or only reads.
    const bool write = (n % 100) < o.writePercent;
    const std::string request = write ? WriteRequest(fmt::format("{}-{}", o.runId, n), static_cast<int>(n)) : read;
    // Taken after the request is built, so serialising a write is not part of its latency.
    const auto start = Clock::now();
    co_await asio::async_write(socket, asio::buffer(request), asio::use_awaitable);
    std::size_t head;
    while ((head = buffer.find("\r\n\r\n")) == std::string::npos) {
      char chunk[65536];
      buffer.append(chunk, co_await socket.async_read_some(asio::buffer(chunk), asio::use_awaitable));
    }
    const auto at = buffer.find("Content-Length: ");
    // 16 is the length of "Content-Length: "; stoul stops at the line end. The search is
    // case-sensitive, so the server has to spell the header this way.
    const std::size_t length = std::stoul(buffer.substr(at + 16));
    // The body starts 4 bytes after head, past the blank line. With head at 80 and a length of 12,
    // reading goes on until 96 bytes are there.
    while (buffer.size() < head + 4 + length) {
      char chunk[65536];
      buffer.append(chunk, co_await socket.async_read_some(asio::buffer(chunk), asio::use_awaitable));
    }
    // Looks only at the first body byte; a body under four bytes is not counted as refused.
    const bool refused = length >= 4 && buffer[head + 4] != 0;
    // Removes exactly this reply, so the next search for a header starts at the next one.
    buffer.erase(0, head + 4 + length);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    (write ? out.writes : out.reads).push_back(static_cast<uint32_t>(us));
    out.refused += refused;
  }
}

// Sorts the caller's vector in place. The early return keeps back() and the index off an empty
// one.
std::string Percentiles(std::vector<uint32_t>& v) {
  if (v.empty()) return "{\"n\":0}";
  std::sort(v.begin(), v.end());
  // Takes the element at q times the size, rounded down: for 100 samples p99.9 is index 99, the
  // largest.
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))]; };
  return fmt::format("{{\"n\":{},\"p50_us\":{},\"p99_us\":{},\"p999_us\":{},\"max_us\":{}}}", v.size(), at(0.5),
                     at(0.99), at(0.999), v.back());
}

int Run(const RunOptions& o) {
  std::atomic<long> budget{o.requests};
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(o.seconds);
  // Sized before any thread starts, so the references handed to the connections stay valid.
  std::vector<Samples> samples(static_cast<std::size_t>(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    threads.emplace_back([&, t] {
      asio::io_context ioc;
      // Deals connections out in turn: of 4 threads, thread 1 gets 1, 5, 9 and so on.
      for (int c = t; c < o.connections; c += o.threads)
        asio::co_spawn(ioc, Connection(o, c, budget, deadline, samples[static_cast<std::size_t>(t)]),
                       [&, t](std::exception_ptr e) {
                         // An exception ends its connection for good and counts once, while the
                         // others carry on with the remaining budget.
                         if (e) ++samples[static_cast<std::size_t>(t)].errors;
                       });
      ioc.run();
    });
  }
  for (auto& th : threads) th.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Samples all;
  for (auto& s : samples) {
    all.reads.insert(all.reads.end(), s.reads.begin(), s.reads.end());
    all.writes.insert(all.writes.end(), s.writes.begin(), s.writes.end());
    all.errors += s.errors;
    all.refused += s.refused;
  }
  const auto done = all.reads.size() + all.writes.size();
  std::printf("{\"requests\":%zu,\"seconds\":%.2f,\"rps\":%.0f,\"read_rps\":%.0f,\"write_rps\":%.0f,"
              "\"refused\":%ld,\"connection_errors\":%ld,\"reads\":%s,\"writes\":%s}\n",
              done, seconds, static_cast<double>(done) / seconds, static_cast<double>(all.reads.size()) / seconds,
              static_cast<double>(all.writes.size()) / seconds, all.refused, all.errors, Percentiles(all.reads).c_str(),
              Percentiles(all.writes).c_str());
  // Refused replies do not change the exit code; only failed connections do.
  return all.errors == 0 ? 0 : 1;
}

int Seed(const std::string& file, long players) {
  pb::BillboardData data;
  auto* board = data.mutable_totalbillboard();
  for (long i = 0; i < players; ++i) {
    auto* u = board->add_userrecordlist();
    u->set_userid(fmt::format("seed-{:07}", i));
    u->set_username(fmt::format("Seed{}", i % 10000));
    // 7919 shares no factor with 80000, so totals are scattered and repeat only after 80000
    // players. Player 11 gets 87109 - 80000 = 7109.
    const auto total = static_cast<int32_t>((i * 7919) % 80000);
    u->set_totalpoint(total);
    // Since i % 20 never exceeds i % 60, and both stay under 100, week <= month <= total holds for
    // each player. Player 11 gets 71 * 11 = 781 for both.
    u->set_weekpoint(total / 100 * static_cast<int32_t>(i % 20));
    u->set_monthpoint(total / 100 * static_cast<int32_t>(i % 60));
    u->set_country("DE");
    u->set_head("EN108");
  }
  // Calling the mutable accessors marks both boards as present, so they are written to the file
  // although empty.
  data.mutable_monthbillboard();
  data.mutable_weekbillboard();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!data.SerializeToOstream(&out)) return 1;
  std::printf("seed: %ld players in %s\n", players, file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"board_load: bounded load on cadenza-board"};
  app.require_subcommand(1);
  std::string seedFile;
  long players = 1000000;
  auto* seed = app.add_subcommand("seed", "write a seed BillboardData");
  seed->add_option("file", seedFile)->required();
  seed->add_option("--players", players)->capture_default_str();
  RunOptions o;
  auto* run = app.add_subcommand("run", "run the load");
  run->add_option("--port", o.port)->required();
  run->add_option("--connections", o.connections)->capture_default_str();
  run->add_option("--requests", o.requests)->capture_default_str();
  run->add_option("--seconds", o.seconds, "time limit")->capture_default_str();
  run->add_option("--write-percent", o.writePercent)->capture_default_str();
  run->add_option("--threads", o.threads)->capture_default_str();
  run->add_option("--run-id", o.runId, "prefix of the user ids written (fresh ids: no rate limit)")->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  // Exactly one subcommand is required, so if it is not seed it is run.
  if (*seed) return Seed(seedFile, players);
  return Run(o);
}
