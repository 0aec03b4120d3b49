// ContentLoad: the fixture of tests that read content they write themselves — a quiet Log whose
// lines it keeps, a Registry holding the test's types (given as a function that registers them)
// with a World dispatching through it, and a Content over a fresh ContentDir.
#pragma once

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/content_fixture.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace test_support {

class ContentLoad : public ::testing::Test {
 protected:
  explicit ContentLoad(void (*register_types)(eng::Registry&)) {
    register_types(reg);
    world.set_dispatcher(&reg);
  }

  /// Writes `files` into the content folder and reads a new Content over it (its project.json
  /// not loaded yet).
  eng::Content& make(const Files& files) {
    dir.write(files);
    content = std::make_unique<eng::Content>(dir.content(), reg, log);
    return *content;
  }

  /// Whether an error line holds every part.
  bool error_has(std::initializer_list<std::string_view> parts) const { return logged.has(eng::LogLevel::error, parts); }

  std::string dump_log() const {
    std::string out = "log:\n";
    for (auto& l : logged.lines()) out += "  " + l.text + "\n";
    return out;
  }

  eng::Log log{false};
  LogCapture logged{log};
  eng::Registry reg{log};
  eng::World world{log};
  ContentDir dir;
  std::unique_ptr<eng::Content> content;
};

}  // namespace test_support
