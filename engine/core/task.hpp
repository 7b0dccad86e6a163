#pragma once
// Awaitable results of asynchronous operations (downloads, decoding, asset loads).
//
// A Promise<T> is settled once, on the main thread, with a value or an Error; its Task<T>
// reports through callbacks (then) and can be co_awaited by routines and by other tasks.
// Continuations run on the main thread at the moment the promise settles. A function that
// returns Task<T> may itself be a coroutine (co_await / co_return).
//
// A task whose last Promise is gone unsettled (its loader shut down, its queued work dropped) is
// abandoned: its callbacks are dropped without running, and a task coroutine suspended on it is
// destroyed, which abandons that coroutine's own task in turn. Nothing after the await runs, so a
// shutdown never looks like a failure (no cached file is judged bad because the decoder stopped).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct Error {
  std::string message;
  int code = 0;  // HTTP status, errno or a module's own code; 0 when none applies
};

struct Unit {};  // the value of a task that only signals completion

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// The liveness token of the routine running now, or null outside routines. A task awaited inside a
// routine keeps it, so a routine stopped in the meantime (its node destroyed) is never resumed.
const std::weak_ptr<void>* current_routine_token();
// Sets the token for the code about to run and returns the previous one.
const std::weak_ptr<void>* exchange_routine_token(const std::weak_ptr<void>* token);

namespace detail {
template <class T>
struct TaskState {
  struct Continuation {
    std::function<void(const Result<T>&)> run;
    // A task coroutine suspended here: nothing else owns its frame.
    std::coroutine_handle<> frame;
  };
  std::optional<Result<T>> result;
  std::vector<Continuation> continuations;
  int promises = 0;  // live Promise objects (main thread only)

  // `v` is a T, an Error or a Result<T>. The result is built in place from it: GCC 12 at -O2
  // reports moving a finished Result's variant as "maybe uninitialized" (a false positive).
  template <class V>
  void settle(V&& v) {
    if (result) return;  // settled once; later calls are ignored
    result.emplace(std::forward<V>(v));
    auto conts = std::move(continuations);
    continuations.clear();
    for (auto& c : conts) c.run(*result);
  }
  void abandon() {
    auto conts = std::move(continuations);
    continuations.clear();
    for (auto& c : conts) {
      c.run = nullptr;
      if (c.frame) c.frame.destroy();
    }
  }
};

template <class P>
concept TaskPromise = requires { P::kTaskCoroutine; };
}  // namespace detail

template <class T>
class Task;

template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::TaskState<T>>()) { state_->promises = 1; }
  Promise(const Promise& o) : state_(o.state_) {
    if (state_) ++state_->promises;
  }
  Promise(Promise&& o) noexcept : state_(std::move(o.state_)) {}
  Promise& operator=(Promise o) noexcept {
    release();
    state_ = std::move(o.state_);
    return *this;
  }
  ~Promise() { release(); }
  // Main thread only.
  void resolve(T value) const { state_->settle(std::move(value)); }
  void reject(Error error) const { state_->settle(std::move(error)); }
  void settle(Result<T> result) const { state_->settle(std::move(result)); }
  bool settled() const { return state_->result.has_value(); }
  Task<T> task() const;

 private:
  void release() {
    if (!state_) return;
    std::shared_ptr<detail::TaskState<T>> s = std::move(state_);
    if (--s->promises == 0 && !s->result) s->abandon();
  }
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
class Task {
 public:
  Task() = default;  // an empty task; valid() is false
  static Task ready(T value) {
    Promise<T> p;
    p.resolve(std::move(value));
    return p.task();
  }
  static Task failed(Error error) {
    Promise<T> p;
    p.reject(std::move(error));
    return p.task();
  }

  bool valid() const { return state_ != nullptr; }
  bool done() const { return state_ && state_->result.has_value(); }
  const Result<T>& result() const { return *state_->result; }

  // Runs at once when already settled, otherwise when the promise settles.
  const Task& on_done(std::function<void(const Result<T>&)> f) const {
    if (state_->result)
      f(*state_->result);
    else
      state_->continuations.push_back({std::move(f), {}});
    return *this;
  }
  const Task& then(std::function<void(const T&)> success,
                   std::function<void(const Error&)> failure = {}) const {
    return on_done([success = std::move(success), failure = std::move(failure)](const Result<T>& r) {
      if (r.ok()) {
        if (success) success(r.value());
      } else if (failure) {
        failure(r.error());
      }
    });
  }

  // co_await task → Result<T>
  bool await_ready() const noexcept { return done(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    // A task coroutine's frame is destroyed with an abandoned task; other coroutines (routines)
    // are owned elsewhere and only lose the continuation.
    std::coroutine_handle<> frame;
    if constexpr (detail::TaskPromise<P>) frame = h;
    // The awaiting frame may be destroyed before the task settles (its node was destroyed);
    // frames that can be destroyed register a liveness token through AwaitGuard.
    const std::weak_ptr<void>* token = current_routine_token();
    if (!token) {
      state_->continuations.push_back({[h](const Result<T>&) { h.resume(); }, frame});
      return;
    }
    state_->continuations.push_back({[h, frame, alive = *token](const Result<T>&) {
                                       // A stopped routine's task coroutines go with it.
                                       if (alive.expired()) {
                                         if (frame) frame.destroy();
                                         return;
                                       }
                                       const std::weak_ptr<void>* outer = exchange_routine_token(&alive);
                                       h.resume();
                                       exchange_routine_token(outer);
                                     },
                                     frame});
  }
  Result<T> await_resume() const { return *state_->result; }

  // Coroutine support: a function returning Task<T> may co_await and co_return.
  struct promise_type {
    static constexpr bool kTaskCoroutine = true;
    Promise<T> promise;
    Task get_return_object() { return promise.task(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_value(T value) { promise.resolve(std::move(value)); }
    void return_value(Error error) { promise.reject(std::move(error)); }
    void return_value(Result<T> r) { promise.settle(std::move(r)); }
    void unhandled_exception() { std::terminate(); }
  };

 private:
  friend class Promise<T>;
  explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> Promise<T>::task() const {
  return Task<T>(state_);
}


}  // namespace engine
