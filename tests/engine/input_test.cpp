#include "engine/input/input.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Input, PointerEdgesLastOneFrameAndHeldSpansThem) {
  ScriptedInput source;
  Input input(&source);
  source.press({10, 20});
  input.snapshot();
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_held());
  EXPECT_EQ(input.pointer_position(), glm::vec2(10, 20));

  source.move({30, 40});
  input.snapshot();
  EXPECT_FALSE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_held());
  EXPECT_EQ(input.pointer_position(), glm::vec2(30, 40));

  source.release();
  input.snapshot();
  EXPECT_TRUE(input.pointer_went_up());
  EXPECT_FALSE(input.pointer_held());
  EXPECT_EQ(input.pointer_position(), glm::vec2(30, 40));

  input.snapshot();
  EXPECT_FALSE(input.pointer_went_up());
}

TEST(Input, TapWithinOneFrameShowsBothEdges) {
  ScriptedInput source;
  Input input(&source);
  source.press({5, 5});
  source.release();
  input.snapshot();
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_went_up());
  EXPECT_FALSE(input.pointer_held());
}

TEST(Input, KeysCountOnlyInTheFrameTheyWentDown) {
  ScriptedInput source;
  Input input(&source);
  source.key(Key::U);
  source.key(Key::Escape);
  input.snapshot();
  EXPECT_TRUE(input.key_went_down(Key::U));
  EXPECT_TRUE(input.key_went_down(Key::Escape));
  EXPECT_FALSE(input.key_went_down(Key::N));
  input.snapshot();
  EXPECT_FALSE(input.key_went_down(Key::U));
}

TEST(Input, KeyNames) {
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"U", Key::U},          {"u", Key::U},        {"7", Key::Num7}, {"Escape", Key::Escape},
      {"backspace", Key::Backspace}, {"F13", std::nullopt}, {"", std::nullopt}};
  for (auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(key_from_name(name), key);
  }
  EXPECT_EQ(key_name(Key::Backspace), "Backspace");
}

}  // namespace
}  // namespace eng
