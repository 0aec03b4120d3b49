// Named messages: an object receives a message by handler name with no argument, a text or an
// integer. Only handlers that a component type registered are reachable; the dispatcher that
// knows them is installed by the content module (the component registry).
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Component;

using MessageArg = std::variant<std::monostate, std::string, int>;

class MessageDispatcher {
 public:
  virtual ~MessageDispatcher() = default;
  /// Runs the handler `name` of component `c` if its type registered one; false otherwise.
  [[nodiscard]] virtual bool dispatch(Component& c, std::string_view name, const MessageArg& arg) = 0;
};

}  // namespace eng
