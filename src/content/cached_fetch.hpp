#pragma once
// The song-file loaders share one rule: read the cached copy when there is one, else the web. A
// cached copy that cannot be used (empty, cut short, damaged) is deleted and the web is asked
// once, so a bad file never fails every run. Main thread only.
#include <spdlog/spdlog.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

#include "engine/core/task.hpp"
#include "engine/net/web_client.hpp"

namespace cadenza {

template <class T>
struct CachedFetch {
  engine::Result<T> value;  // the usable value, or why the last source failed
  bool fromCache = false;   // it came from the cached copy
  bool abandoned = false;   // the loader went away while waiting: touch nothing of it
};

namespace detail {
template <class X>
struct IsTask : std::false_type {};
template <class X>
struct IsTask<engine::Task<X>> : std::true_type {};
}  // namespace detail

// Never fails as a task: the outcome is in the value. `fetch(url)` returns an engine::Task of the downloaded handler; `use(handler)` turns it into the
// value, as an engine::Result<T> or an engine::Task<T>. `what` names the file in log lines ("chart
// of EN001") and `unusable` says what a bad cached copy is. `forget` runs after one is deleted.
template <class T, class Fetch, class Use>
engine::Task<CachedFetch<T>> FetchCachedThenWeb(std::weak_ptr<bool> alive, std::string what, std::string unusable,
                                                std::filesystem::path cache, std::string http, Fetch fetch, Use use,
                                                std::function<void()> forget = {}) {
  std::error_code ec;
  bool fromCache = !cache.empty() && std::filesystem::is_regular_file(cache, ec);
  auto drop_cache = [&] {
    std::filesystem::remove(cache, ec);
    if (forget) forget();
    fromCache = false;
  };
  if (fromCache && std::filesystem::file_size(cache, ec) == 0) {
    spdlog::warn("cached {} is empty; deleted, loading from the web", what);
    drop_cache();
  }
  for (;;) {
    // Named, not a temporary: GCC 12 mishandles temporaries of a co_await expression.
    const std::string source = fromCache ? engine::file_url(cache.string()) : http;
    auto got = co_await fetch(source);
    if (alive.expired()) co_return CachedFetch<T>{engine::Error{"abandoned"}, fromCache, true};
    std::string reason;
    if (got.ok()) {
      using Used = decltype(use(got.value()));
      engine::Result<T> value = engine::Error{""};
      if constexpr (detail::IsTask<Used>::value) {
        value = co_await use(got.value());
        if (alive.expired()) co_return CachedFetch<T>{engine::Error{"abandoned"}, fromCache, true};
      } else {
        value = use(got.value());
      }
      if (value.ok() || !fromCache) co_return CachedFetch<T>{std::move(value), fromCache, false};
      reason = value.error().message;
    } else {
      if (!fromCache) co_return CachedFetch<T>{got.error(), false, false};
      reason = got.error().message;
    }
    spdlog::warn("cached {} is {} ({}); deleted, loading from the web", what, unusable, reason);
    drop_cache();
  }
}

}  // namespace cadenza
