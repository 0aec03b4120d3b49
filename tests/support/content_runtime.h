// A Runtime on a ContentDir's content without the game's types (engine modules only): quiet,
// its preference store beside content/. Not started, so a test can add its log sink first.
#pragma once

#include "engine/host/runtime.h"
#include "support/content_fixture.h"

#include <memory>

namespace test_support {

inline std::unique_ptr<eng::Runtime> runtime_on(const ContentDir& content) {
  eng::RuntimeOptions o;
  o.content_dir = content.content();
  o.prefs_file = content.content() / "../prefs.db";
  o.console_log = false;
  return std::make_unique<eng::Runtime>(o, eng::GameHooks{});
}

}  // namespace test_support
