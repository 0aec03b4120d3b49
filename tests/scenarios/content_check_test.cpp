// Every scene and template the game ships loads without a fault, and its texts use one currency
// mark.
#include "engine/content/content.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// Amounts are shown beside the coin icon, never with "$" (which no font of the game's look draws
// as a coin): no authored text in a scene or a resource carries one.
TEST(ShippedTexts, NoTextShowsADollarSign) {
  std::function<void(const eng::Json&, const std::string&)> scan = [&](const eng::Json& j, const std::string& where) {
    if (j.is_object()) {
      for (const auto& [key, value] : j.items()) {
        if (key == "text" && value.is_string() && value.get<std::string>().find('$') != std::string::npos)
          ADD_FAILURE() << where << ": \"" << value.get<std::string>() << "\"";
        scan(value, where);
      }
    } else if (j.is_array()) {
      for (const auto& value : j) scan(value, where);
    }
  };
  const fs::path root = CREWGUN_CONTENT_DIR;
  std::size_t files = 0;
  for (const char* dir : {"scenes", "resources"})
    for (const auto& f : fs::recursive_directory_iterator(root / dir)) {
      if (!f.is_regular_file() || f.path().extension() != ".json") continue;
      eng::Json j = eng::Json::parse(std::ifstream(f.path()), nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << f.path();
      scan(j, fs::relative(f.path(), root).generic_string());
      ++files;
    }
  EXPECT_GT(files, 3u) << "the scan found the content";
}

}  // namespace
}  // namespace crewgun
