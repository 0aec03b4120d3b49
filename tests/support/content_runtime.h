// The options every fixture's Runtime starts from (a content folder, a fresh preference store, no
// console log, the launch's store channel), and a Runtime on a ContentDir's content without the
// game's types (engine modules only), its store beside content/. Not started, so a test can add
// its log sink first.
#pragma once

#include "engine/host/runtime.h"
#include "support/content_fixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace test_support {

/// The content folder `content` (the checkout's content/ unless given), a fresh store at `prefs`,
/// quiet, on the store channel `channel` (empty: the settings record's).
inline eng::RuntimeOptions runtime_options(const std::filesystem::path& prefs, const std::string& channel = {},
                                           const std::filesystem::path& content = CREWGUN_CONTENT_DIR) {
  eng::RuntimeOptions o;
  o.content_dir = content;
  o.prefs_file = prefs;
  o.console_log = false;
  o.launch.channel = channel;
  return o;
}
/// The same on a ContentDir's content, the store beside content/.
inline eng::RuntimeOptions runtime_options(const ContentDir& content, const std::string& channel = {}) {
  return runtime_options(content.content() / "../prefs.db", channel, content.content());
}

inline std::unique_ptr<eng::Runtime> runtime_on(const ContentDir& content) {
  return std::make_unique<eng::Runtime>(runtime_options(content), eng::GameHooks{});
}

}  // namespace test_support
