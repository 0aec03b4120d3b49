// Java: the engine's bridge to the Java side (the Android activity, or the desktop test activity
// in a JVM started inside the process).
//   C++ -> Java  find a class, read a static object field (the current activity), call a method
//                by name with String and 32-bit int arguments; the JNI signature follows from the
//                arguments: (text, int) calls "(Ljava/lang/String;I)V", () calls "()V".
//   Java -> C++  messages (object name, handler name, optional text) queued from any Java thread
//                and delivered on the main thread in step 3 of the next frame, in arrival order,
//                through World::queue_external.
// Backends: none (no Java side: every call is skipped, logged once), JNI (jni_backend.h), and a
// recording one for tests (recording_java.h).
// Traps: everything but the message inbox is main-thread only. Handles are generational: a
// released handle tests as stale and its uses are skipped with a log line. A missing method or a
// Java exception is cleared and logged, never fatal. Handles still held when the bridge goes away
// are reported as leaks.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/message.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class Log;
class World;

/// The engine's player class on the Java side and its static field holding the current activity.
inline constexpr std::string_view java_player_class = "com.crewgun.engine.Player";
inline constexpr std::string_view java_current_activity = "currentActivity";

/// One argument of a Java call: a java.lang.String or a 32-bit Java int.
using JavaArg = std::variant<std::string, std::int32_t>;
using JavaArgs = std::span<const JavaArg>;

/// Handle to a Java class held by the bridge.
using JavaClass = Handle<struct JavaClassTag>;
/// Handle to a Java object held by the bridge (a global reference on the JNI side).
using JavaObject = Handle<struct JavaObjectTag>;

/// JNI signature of a method taking `args` and returning void (or String when `text_result`).
std::string java_signature(JavaArgs args, bool text_result = false);

/// Backend contract. Tokens are the backend's own references (0 is none); the facade wraps them
/// in generational handles. All calls come from the main thread.
class JavaBackend {
 public:
  using Token = std::uintptr_t;
  /// Receives a message from the Java side; called on any thread.
  using Inbox = std::function<void(std::string object, std::string handler, MessageArg arg)>;

  virtual ~JavaBackend() = default;
  /// A Java side is present (false for the none backend).
  [[nodiscard]] virtual bool present() const = 0;
  /// A class by its binary name ("com.crewgun.engine.Player"); 0 (logged) when missing.
  virtual Token find_class(std::string_view name) = 0;
  /// The object in the static field `field` of class `cls`; 0 (logged) when missing or null.
  virtual Token static_object(Token cls, std::string_view field) = 0;
  /// Calls `method` on `target` (on the class `target` with `is_static`). With `text_result`
  /// the method returns a String, written there (a Java null as ""). false (logged) when the
  /// method is missing or threw.
  [[nodiscard]] virtual bool call(Token target, bool is_static, std::string_view method, JavaArgs args,
                    std::string* text_result) = 0;
  virtual void release(Token token) = 0;
  /// Where messages from the Java side go; an empty inbox drops them. Once this returns, the
  /// previous inbox is no longer called.
  virtual void set_inbox(Inbox inbox) = 0;
};

/// The none backend: no Java side.
std::unique_ptr<JavaBackend> no_java_backend();

/// The bridge as the engine and the game use it (a World service).
class Java {
 public:
  /// `backend` null: the none backend.
  Java(Log& log, std::unique_ptr<JavaBackend> backend = nullptr);
  ~Java();
  Java(const Java&) = delete;
  Java& operator=(const Java&) = delete;

  /// A Java side is present: the game runs on Android (or with the test activity).
  [[nodiscard]] bool present() const;

  /// A handle to a class by binary name ("com.crewgun.engine.Player"); null when missing.
  JavaClass find_class(std::string_view name);
  /// The object held by a static field of `cls` ("currentActivity"); null when missing or null.
  JavaObject static_field(JavaClass cls, std::string_view field);

  /// Calls the void method `method` of `target` with `args`.
  /// false when skipped (no Java side, null or stale handle), missing or throwing.
  [[nodiscard]] bool call(JavaObject target, std::string_view method, JavaArgs args);
  [[nodiscard]] bool call(JavaObject target, std::string_view method, std::initializer_list<JavaArg> args = {}) {
    return call(target, method, JavaArgs(args.begin(), args.size()));
  }
  /// Calls a method returning String; nullopt when skipped, missing or throwing.
  [[nodiscard]] std::optional<std::string> call_text(JavaObject target, std::string_view method, JavaArgs args);
  [[nodiscard]] std::optional<std::string> call_text(JavaObject target, std::string_view method,
                                       std::initializer_list<JavaArg> args = {}) {
    return call_text(target, method, JavaArgs(args.begin(), args.size()));
  }
  /// Calls a static void method of `cls`.
  [[nodiscard]] bool call_static(JavaClass cls, std::string_view method, std::initializer_list<JavaArg> args = {});
  /// A call kept out of `on_call` (the host's per-frame clock of the test activity).
  [[nodiscard]] bool call_quiet(JavaObject target, std::string_view method, std::initializer_list<JavaArg> args = {});

  void release(JavaClass cls);
  void release(JavaObject obj);
  /// Handles held now (the leak count at shutdown).
  std::size_t live_handles() const;

  /// Messages from the Java side go to `world->queue_external` from the thread that sends them;
  /// nullptr drops them. Once this returns, the previous World is no longer reached.
  void deliver_to(World* world);

  /// Observes every call made through call / call_text / call_static, before it is made (the
  /// headless trace): the method name and the arguments.
  std::function<void(std::string_view method, JavaArgs args)> on_call;

  JavaBackend& backend() { return *backend_; }

 private:
  struct Slot {
    JavaBackend::Token token = 0;
    std::uint32_t generation = 1;
  };
  std::uint32_t add(JavaBackend::Token token, std::uint32_t& generation);
  // Defined in java.cpp, for JavaClass and JavaObject alike.
  template <class Tag>
  JavaBackend::Token token_of(Handle<Tag> handle, std::string_view what) const;
  template <class Tag>
  void drop(Handle<Tag> handle);
  [[nodiscard]] bool skipped(std::string_view method) const;
  /// Skips with no Java side or a null or stale target; `observe`: shown to on_call first.
  template <class Tag>
  [[nodiscard]] bool invoke(Handle<Tag> target, bool is_static, std::string_view method, JavaArgs args, std::string* text,
              bool observe);

  Log& log_;
  std::unique_ptr<JavaBackend> backend_;
  std::vector<Slot> slots_{1};  // slot 0 stays null
  std::vector<std::uint32_t> free_;
  mutable bool skip_logged_ = false;
};

/// How a run gets its Java side.
struct JavaSetup {
  /// Folder of compiled Java classes: starts (or joins) the process's JVM with this class path
  /// and installs `activity` as the current activity. Empty: no JVM.
  std::string class_path;
  /// A class with a static method "install()" that makes the activity current.
  std::string activity = "com.crewgun.test.TestActivity";
  /// A backend of the caller's own (tests: a recording one); used instead of the JVM when set.
  std::function<std::unique_ptr<JavaBackend>(Log&)> backend;
};

/// The bridge for `setup` (the none backend when it asks for nothing, or when the JVM cannot be
/// started, which is logged).
std::unique_ptr<Java> open_java(const JavaSetup& setup, Log& log);

/// Connects the bridge to `world`: messages from the Java side are queued there, and with a test
/// activity installed its clock "tick(int millis)" is called each frame in step 3, before the
/// messages are delivered, with the unscaled time since start, so its delays follow the engine's
/// clock (reproducible runs). Returns the activity, or null.
JavaObject attach_java(Java& java, World& world, const JavaSetup& setup);

}  // namespace eng
