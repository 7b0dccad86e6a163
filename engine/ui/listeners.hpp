#pragma once
// A small listener list (the "on_click.add(...)" of the widgets). Listeners may add or remove
// listeners (themselves included) while being called: removed ones are not called again, added
// ones wait for the next invoke. Invoking allocates nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Listeners {
 public:
  using Id = std::uint64_t;
  using Fn = std::function<void(Args...)>;

  Id add(Fn fn) {
    Id id = next_++;
    (depth_ > 0 ? pending_ : items_).push_back({id, std::move(fn), false});
    return id;
  }
  void remove(Id id) {
    for (auto& it : items_)
      if (it.id == id) it.removed = true;
    std::erase_if(pending_, [id](const Item& it) { return it.id == id; });
    if (depth_ == 0) compact();
  }
  void clear() {
    for (auto& it : items_) it.removed = true;
    pending_.clear();
    if (depth_ == 0) compact();
  }
  std::size_t size() const {
    std::size_t n = pending_.size();
    for (auto& it : items_) n += it.removed ? 0 : 1;
    return n;
  }
  bool empty() const { return size() == 0; }
  void invoke(Args... args) {
    ++depth_;
    // items_ never grows while depth_ > 0, so references stay put.
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].removed && items_[i].fn) items_[i].fn(args...);
    if (--depth_ == 0) compact();
  }

 private:
  struct Item {
    Id id;
    Fn fn;
    bool removed;
  };
  void compact() {
    std::erase_if(items_, [](const Item& it) { return it.removed; });
    for (auto& p : pending_) items_.push_back(std::move(p));
    pending_.clear();
  }
  std::vector<Item> items_;
  std::vector<Item> pending_;
  Id next_ = 1;
  int depth_ = 0;
};

}  // namespace engine
