// The steps every scenario fixture takes to make the real game's runtime: its options
// (content_runtime.h), a recording Java side it can read, and the runtime with every log line kept.
#pragma once

#include "engine/host/runtime.h"
#include "engine/java/recording_java.h"
#include "game/game_hooks.h"
#include "support/content_runtime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// Gives the runtime made from `o` a recording Java side; `java` points at it once the runtime
/// is made (and must outlive that).
inline void record_java(eng::RuntimeOptions& o, eng::RecordingJava*& java) {
  o.java.backend = [&java](eng::Log&) {
    auto b = std::make_unique<eng::RecordingJava>();
    java = b.get();
    return b;
  };
}

/// The Java calls `java` recorded from `seen` on, as "method(arg, ...)", the initialisations
/// ("init...") left out unless `with_init`; `seen` moves past them. No Java side: none.
inline std::vector<std::string> take_java_calls(const eng::RecordingJava* java, std::size_t& seen,
                                                bool with_init = false) {
  std::vector<std::string> out;
  if (!java) return out;
  for (std::size_t i = seen; i < java->calls.size(); ++i) {
    const auto& c = java->calls[i];
    if (!with_init && c.method.rfind("init", 0) == 0) continue;
    out.push_back(eng::RecordingJava::shown(c));
  }
  seen = java->calls.size();
  return out;
}

/// The game's runtime on `o`, each log line appended to `lines` (which must outlive it).
inline std::unique_ptr<eng::Runtime> game_runtime(const eng::RuntimeOptions& o, std::vector<std::string>& lines) {
  auto rt = std::make_unique<eng::Runtime>(o, crewgun::game_hooks());
  rt->log().add_sink([&lines](eng::LogLevel, std::string_view text) { lines.emplace_back(text); });
  return rt;
}

}  // namespace test_support
