/*
 * Parks nodes in first-in first-out lists keyed by node name and hands them out again. The
 * ObjPoolCheck mark ties both halves together: parking sets it and taking clears it, so parking a
 * node twice adds no second entry, and a listed node whose mark is no longer set is not handed
 * out.
 */
#include "src/core/object_pool.hpp"

namespace cadenza {

void ObjectPool::PutInPool(engine::Node& obj) {
  ObjPoolCheck* mark = obj.get_component<ObjPoolCheck>();
  if (!mark) mark = &obj.add_component<ObjPoolCheck>();
  if (mark->isPut) return;
  pool[obj.name()].push_back(obj.ref());
  mark->isPut = true;
  obj.set_active(false);
}

engine::Node* ObjectPool::GetInPool(std::string_view name) {
  auto it = pool.find(name);
  if (it == pool.end() || it->second.empty()) return nullptr;
  engine::NodeRef ref = it->second.front();
  it->second.pop_front();
  engine::Node* n = ref.get();
  if (!n || n->destroyed()) return nullptr;
  ObjPoolCheck* mark = n->get_component<ObjPoolCheck>();
  if (!mark || !mark->isPut) return nullptr;
  mark->isPut = false;
  return n;
}

void ObjectPool::DeleteInPool(std::string_view name) {
  auto it = pool.find(name);
  if (it == pool.end()) return;
  for (auto& ref : it->second)
    if (engine::Node* n = ref.get()) n->destroy();
  it->second.clear();
}

void ObjectPool::ClearPool() {
  for (auto& [name, list] : pool) list.clear();
  engine::Node& own = node();
  // Counting down keeps the remaining indices valid whether or not destroy() takes the child out
  // at once.
  for (std::size_t i = own.child_count(); i-- > 0;) own.child(i)->destroy();
}

std::size_t ObjectPool::ParkedCount(std::string_view name) const {
  auto it = pool.find(name);
  return it == pool.end() ? 0 : it->second.size();
}

}  // namespace cadenza
