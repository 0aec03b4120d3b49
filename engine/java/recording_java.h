// RecordingJava: a Java side for tests that need no JVM. It is present (the game believes it runs
// on Android), records every call with its arguments, answers String methods through `answer`,
// treats the methods in `missing` as absent, and sends messages as the Java side would.
#pragma once

#include "engine/java/java.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace eng {

class RecordingJava final : public JavaBackend {
 public:
  struct Call {
    std::string target;  ///< class name, or the class name of the object called
    std::string method;
    std::vector<JavaArg> args;
    bool is_static = false;
  };

  /// The object every static field read returns (the current activity).
  std::string activity_class = "com.crewgun.test.TestActivity";
  std::vector<Call> calls;
  std::set<std::string, std::less<>> missing;
  /// Result of a String method; "" when unset.
  std::function<std::string(const Call&)> answer;

  /// As the Java side does, from any thread: queued to the World the bridge delivers to.
  void send(std::string object, std::string handler, MessageArg arg = {});

  /// Names of the calls made, in order.
  std::vector<std::string> methods() const;
  /// A call as "method(arg, ...)", texts unquoted.
  static std::string shown(const Call& call);

  bool present() const override { return true; }
  Token find_class(std::string_view name) override;
  Token static_object(Token cls, std::string_view field) override;
  [[nodiscard]] bool call(Token target, bool is_static, std::string_view method, JavaArgs args, std::string* text) override;
  void release(Token token) override;
  void set_inbox(Inbox inbox) override;

 private:
  struct Ref {
    std::string class_name;
    bool is_class;
  };
  std::vector<Ref> refs_{{}};  // token = index; 0 is none
  std::mutex inbox_mutex_;
  Inbox inbox_;
};

}  // namespace eng
