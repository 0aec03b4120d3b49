// A Runtime on a ContentDir's content without the game's types (engine modules only): quiet,
// its preference store beside content/. Not started, so a test can add its log sink first.
#pragma once

#include "engine/host/runtime.h"
#include "support/content_fixture.h"

#include <memory>

namespace eng::test {

inline std::unique_ptr<Runtime> runtime_on(const ContentDir& content) {
  RuntimeOptions o;
  o.content_dir = content.content();
  o.prefs_file = content.content() / "../prefs.db";
  o.console_log = false;
  return std::make_unique<Runtime>(o, GameHooks{});
}

}  // namespace eng::test
