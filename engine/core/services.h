// Services: the platform services a World runs with (prefs, input, audio, ...), set by the host
// and looked up by type. Core knows none of them; each lives in its own engine module.
#pragma once

#include <typeindex>
#include <utility>
#include <vector>

namespace eng {

class Services {
 public:
  template <class T>
  void set(T* service) {
    for (auto& [type, ptr] : entries_)
      if (type == typeid(T)) { ptr = service; return; }
    entries_.emplace_back(typeid(T), service);
  }
  /// nullptr when the host provides no such service.
  template <class T>
  T* get() const {
    for (auto& [type, ptr] : entries_)
      if (type == typeid(T)) return static_cast<T*>(ptr);
    return nullptr;
  }

 private:
  std::vector<std::pair<std::type_index, void*>> entries_;
};

}  // namespace eng
