#pragma once
// The three singleton kinds through which services are reached. Main thread only; the locks guard
// only the lazy creation.
//
//   SceneSingleton<T>   a component found in the loaded scenes or created on a new node named after
//                       T's type, and kept across scene changes (the persistent scene).
//   PlacedSingleton<T>  a component placed in a scene; created (with an error log) when missing;
//                       not kept across scene changes by itself. A second T destroys itself.
//   Singleton<T>        a plain object built with T's default constructor on first access.
#include <spdlog/spdlog.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"

namespace cadenza {

// "cadenza::FrameHub" -> "FrameHub"
std::string short_type_name(const char* mangled);

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // Null while the application shuts down (after an instance of T was destroyed) or when there
  // is no engine.
  static T* Instance() {
    if (bAppQuitting || !engine::Engine::exists()) {
      instance = nullptr;
      return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!instance) {
      auto found = engine::Engine::get().find_components<T>();
      if (!found.empty()) {
        instance = found.front();
        instance_base = instance;
        if (found.size() > 1) spdlog::error("不应该存在多个单例！");
        // The one that serves must survive scene changes even when there were several.
        instance->node().dont_destroy_on_load();
      } else {
        engine::Node& n = engine::Engine::get().persistent().create(short_type_name(typeid(T).name()));
        instance = &n.add_component<T>();
        instance_base = instance;
      }
    }
    return instance;
  }
  // Forgets the instance and the quitting flag: for a new engine (tests, a restart).
  static void ResetSingleton() {
    instance = nullptr;
    instance_base = nullptr;
    bAppQuitting = false;
  }
  static bool AppQuitting() { return bAppQuitting; }

 protected:
  SceneSingleton() { bAppQuitting = false; }
  ~SceneSingleton() override { Forget(); }
  void on_destroy() override { Forget(); }

 private:
  // Compared through the base: in the destructor T's part is already gone.
  void Forget() {
    bAppQuitting = true;
    if (instance_base == this) instance = nullptr, instance_base = nullptr;
  }
  static inline T* instance = nullptr;
  static inline const engine::Component* instance_base = nullptr;
  static inline std::recursive_mutex lock;
  static inline bool bAppQuitting = false;
};

template <class T>
class PlacedSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (instance) return instance;
    if (!engine::Engine::exists()) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!instance) {
      if (T* found = engine::Engine::get().find_component<T>()) {
        instance = found;
      } else {
        std::string name = short_type_name(typeid(T).name());
        spdlog::error("{}is nothing", name);
        engine::Node& n = engine::Engine::get().scene().create(name);
        instance = &n.add_component<T>();
      }
      instance_base = instance;
    }
    return instance;
  }
  // Keeps this T only when it is the Instance; any other T destroys itself.
  bool CheckInstance() {
    if (Instance() == static_cast<T*>(this)) return true;
    node().destroy_component(*this);
    return false;
  }
  static void ResetSingleton() { instance = nullptr, instance_base = nullptr; }

 protected:
  void awake() override { CheckInstance(); }
  ~PlacedSingleton() override { Forget(); }
  void on_destroy() override { Forget(); }

 private:
  void Forget() {
    if (instance_base == this) instance = nullptr, instance_base = nullptr;
  }
  static inline T* instance = nullptr;
  static inline const engine::Component* instance_base = nullptr;
  static inline std::recursive_mutex lock;
};

template <class T>
class Singleton {
 public:
  static T& Instance() {
    T* p = instance.load(std::memory_order_acquire);
    if (!p) {
      std::lock_guard<std::mutex> guard(lock);
      p = instance.load(std::memory_order_relaxed);
      if (!p) {
        p = new T();  // lives for the process
        instance.store(p, std::memory_order_release);
      }
    }
    return *p;
  }

 private:
  static inline std::atomic<T*> instance{nullptr};
  static inline std::mutex lock;
};

}  // namespace cadenza
