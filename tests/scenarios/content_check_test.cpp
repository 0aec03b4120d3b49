// Every scene and template the game ships loads without a fault.
#include "engine/content/content.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace crewgun {
namespace {

namespace fs = std::filesystem;

class ShippedContent : public testing::Test {
 protected:
  ShippedContent() : registry(log), content(CREWGUN_CONTENT_DIR, registry, log) {
    eng::register_engine_types(registry);
    game_hooks().register_types(registry);
  }
  eng::Log log{false};
  eng::Registry registry;
  eng::Content content;
};

TEST_F(ShippedContent, BuildOrderIsLoaderLevelsShop) {
  ASSERT_TRUE(content.load_project());
  const std::vector<std::string> order{"loader", "levels", "shop"};
  EXPECT_EQ(content.build_order(), order);
}

TEST_F(ShippedContent, EverySceneAndTemplateLoads) {
  ASSERT_TRUE(content.load_project());
  for (const auto& scene : content.build_order()) {
    SCOPED_TRACE(scene);
    for (const auto& e : content.check_scene(scene)) ADD_FAILURE() << e;
  }
  const fs::path resources = fs::path(CREWGUN_CONTENT_DIR) / "resources";
  for (const auto& f : fs::recursive_directory_iterator(resources)) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    // Records carry a "type"; everything else is a template.
    eng::Json j = eng::Json::parse(std::ifstream(f.path()), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << f.path();
    if (j.contains("type")) continue;
    std::string path = fs::relative(f.path(), resources).replace_extension().generic_string();
    SCOPED_TRACE(path);
    for (const auto& e : content.check_template(path)) ADD_FAILURE() << e;
  }
}

}  // namespace
}  // namespace crewgun
