/*
 * Turns a mangled C++ type name into the bare type name, falling back to the mangled text when
 * demangling fails.
 */
#include "src/core/singletons.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace cadenza {

std::string short_type_name(const char* mangled) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  // Drop namespaces, but not inside template arguments.
  std::size_t depth = 0, cut = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>' && depth) --depth;
    // 'cadenza::Box<std::string>' cuts at 9, giving 'Box<std::string>'; the inner '::' is at depth
    // 1.
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace cadenza
