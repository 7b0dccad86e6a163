/*
 * Decodes a framed request, picks the operation and answers through the caller's callback, logging
 * each answer as it goes out. Reads are served from the snapshot in memory. A write passes
 * parsing, the rules, the key check and both rate limits before it reaches the store, and its
 * answer waits for the store's callback. The service keeps only references to its parts, so these
 * must outlive it and any write still pending.
 */
#include "server/board_service.hpp"

#include <spdlog/spdlog.h>

#include "server/board_codec.hpp"
#include "server/board_frame.hpp"
#include "server/board_key.hpp"

namespace cadenza::board {
namespace {

const char* OperationName(int32_t code) {
  // The enum has a fixed underlying type, so casting any int32 is well defined; a code without a
  // case falls through to "unknown".
  switch (static_cast<Operation>(code)) {
    case Operation::GetBillboardUpdateTime: return "GetBillboardUpdateTime";
    case Operation::GetBillboard: return "GetBillboard";
    case Operation::SendUserInfo: return "SendUserInfo";
  }
  return "unknown";
}

// Logs the request and answers it.
class Answer {
 public:
  // The clock starts here, so the logged time covers only work done after the Answer is built.
  Answer(BoardService::Reply reply, int32_t code) : reply_(std::move(reply)), code_(code) {}
  void Send(int32_t state, std::string_view payload, const std::string& user = {}) {
    Log(state, payload.size(), user);
    reply_(std::make_shared<const std::string>(FrameReply(state, payload)));
  }
  // A reply framed already (state 0).
  void SendFramed(std::shared_ptr<const std::string> framed) {
    // The four bytes taken off are the state prefix, so `bytes` counts the payload alone, as it
    // does in Send.
    Log(0, framed->size() - 4, {});
    reply_(std::move(framed));
  }

 private:
  void Log(int32_t state, std::size_t bytes, const std::string& user) const {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    spdlog::info("access op={} user={} state={} bytes={} us={}", OperationName(code_), user.empty() ? "-" : user,
                 state, bytes, us);
  }

  BoardService::Reply reply_;
  int32_t code_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

const char* RefusalText(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::KeyRequired: return "this user id is bound to a board key: send it in X-Board-Key";
    case WriteOutcome::KeyMismatch: return "X-Board-Key does not match the key bound to this user id";
    case WriteOutcome::StoreFailed: return "the board store is unavailable; try again later";
    case WriteOutcome::Stored: break;
  }
  return "";
}

}  // namespace

PlayerWrite StampWrite(PlayerEntry entry, Seconds now, std::chrono::seconds retention, std::string keyHash) {
  entry.datetime = FormatDate(now);
  Periods periods = Periods::At(now);
  // Expiry counts from the end of the period, not from the write: with 92 days of retention,
  // writes early and late in a week get the same weekExpiry. Both times are computed before
  // `periods` is moved into the result.
  const Seconds weekExpiry = periods.weekEnd + retention;
  const Seconds monthExpiry = periods.monthEnd + retention;
  return PlayerWrite{std::move(entry), std::move(periods), std::move(keyHash), now, weekExpiry, monthExpiry};
}

void BoardService::Handle(std::string_view body, const std::optional<std::string>& boardKey,
                          const std::string& address, Reply reply) {
  const auto code = ReadInt32(body);
  if (!code) {
    // There is no code to report, so 0 is passed and the log shows the operation as "unknown".
    Answer(std::move(reply), 0).Send(1, "the request is shorter than its 4-byte operation code");
    return;
  }
  const std::string_view message = body.substr(4);
  // The explicit length matters: built from the literal alone, the view would stop at the zero
  // byte and be empty.
  const bool noMessage = message.empty() || message == std::string_view("\0", 1);
  switch (static_cast<Operation>(*code)) {
    case Operation::GetBillboardUpdateTime:
    case Operation::GetBillboard: {
      Answer answer(std::move(reply), *code);
      if (!noMessage) return answer.Send(1, fmt::format("{} carries no message", OperationName(*code)));
      const auto snapshot = parts_.snapshot.Current();
      // Shares the snapshot's bytes: the reply is not copied.
      const std::string& framed = *code == 1 ? snapshot->updateTimeReply : snapshot->billboardReply;
      // This shared_ptr points at the string but shares ownership of the whole snapshot, so the
      // bytes stay valid while the reply is sent, even if a rebuild replaces the snapshot
      // meanwhile.
      answer.SendFramed(std::shared_ptr<const std::string>(snapshot, &framed));
      return;
    }
    case Operation::SendUserInfo: return SendUserInfo(message, boardKey, address, std::move(reply));
  }
  Answer(std::move(reply), *code).Send(1, fmt::format("unknown operation code {}", *code));
}

// The limits are taken only after the message, rules and key have passed, so a malformed request
// uses up neither. Each refusal sends its answer and returns, and a write that gets through is
// answered in the callback, which keeps it to one reply per request.
void BoardService::SendUserInfo(std::string_view message, const std::optional<std::string>& boardKey,
                                const std::string& address, Reply reply) {
  // Shared because the store's callback holds it after this function has returned, and
  // std::function requires a copyable callable.
  auto answer = std::make_shared<Answer>(std::move(reply), static_cast<int32_t>(Operation::SendUserInfo));
  auto parsed = ParseUserInfo(message);
  if (auto* error = std::get_if<std::string>(&parsed)) return answer->Send(1, "SendUserInfo: " + *error);
  auto checked = parts_.rules.Check(std::get<PlayerEntry>(parsed), true);
  if (auto* error = std::get_if<std::string>(&checked)) return answer->Send(1, "SendUserInfo: " + *error);
  PlayerEntry entry = std::move(std::get<PlayerEntry>(checked));
  entry.isVip = false;  // the highlight is the client's own row, not a stored claim
  std::string keyHash;
  // Without the header the hash stays empty, which the store reads as no key. A malformed key is
  // refused instead of being treated as absent.
  if (boardKey) {
    auto hash = HashBoardKey(*boardKey);
    if (!hash) return answer->Send(1, "X-Board-Key must be 16 to 256 printable characters", entry.userId);
    keyHash = std::move(*hash);
  }
  const Seconds now = parts_.clock.Now();
  if (!parts_.limiter.TakeAddress(address, now)) return answer->Send(1, "rate limited", entry.userId);
  const auto slot = parts_.limiter.TakeUser(entry.userId, now);
  if (!slot.granted) return answer->Send(1, "rate limited", entry.userId);
  // Taken before `entry` is moved into the write, since the callback needs the id for the limiter
  // and the log.
  const std::string user = entry.userId;
  parts_.store.Write(StampWrite(std::move(entry), now, parts_.retention, std::move(keyHash)),
                     [this, answer, slot, user](WriteOutcome outcome) {
                       if (outcome != WriteOutcome::Stored) {
                         // Gives back the user's slot when nothing was stored; the take for the
                         // address is not undone.
                         parts_.limiter.Release(user, slot);
                         return answer->Send(1, RefusalText(outcome), user);
                       }
                       // Comes before the reply: with an interval of 0 this call rebuilds the
                       // boards, so a client that has its acknowledgement finds the write in its
                       // next read.
                       parts_.snapshot.Changed();
                       answer->Send(0, "", user);
                     });
}

}  // namespace cadenza::board
