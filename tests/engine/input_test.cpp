/*
 * Feeds scripted pointer and key events into an input source and checks what the input object
 * reports after each frame. A test queues its events first and then calls snapshot(), so the
 * expectations that follow describe the frame that call opened. Edges and press counts last for
 * that one frame, while the held state and position carry over until an event changes them. The
 * name lookup at the end needs neither object.
 */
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
  // Both events fall before the one snapshot, so the pointer is up before and after it. Comparing
  // only those two states would lose the tap.
  input.snapshot();
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_went_up());
  EXPECT_FALSE(input.pointer_held());
}

TEST(Input, EachPressOfAKeyCountsInTheFrameItWentDown) {
  ScriptedInput source;
  Input input(&source);
  // A double tap between two snapshots is two presses, not one.
  source.key(Key::W);
  source.key(Key::Escape);
  source.key(Key::W);
  input.snapshot();
  EXPECT_EQ(input.key_presses(Key::W), 2);
  EXPECT_EQ(input.key_presses(Key::Escape), 1);
  EXPECT_TRUE(input.key_went_down(Key::W));
  EXPECT_TRUE(input.key_went_down(Key::Escape));
  EXPECT_EQ(input.key_presses(Key::N), 0);
  EXPECT_FALSE(input.key_went_down(Key::N));

  input.snapshot();
  EXPECT_EQ(input.key_presses(Key::W), 0);
  EXPECT_FALSE(input.key_went_down(Key::W));

  // A flood of presses saturates, a key outside the table counts nothing and breaks nothing.
  for (int i = 0; i < 1000; ++i) source.key(Key::C);
  // This key value lies past the last real key. Reading it back below must give 0, and W staying
  // at 0 shows the press was not credited to that key.
  source.key(Key(int(Key::count) + 5));
  input.snapshot();
  // The count stops at 255 instead of wrapping; 1000 presses in a wrapping byte would read 232.
  EXPECT_EQ(input.key_presses(Key::C), 255);
  EXPECT_EQ(input.key_presses(Key(int(Key::count) + 5)), 0);
  EXPECT_EQ(input.key_presses(Key::W), 0);
}

TEST(Input, KeyNames) {
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"U", Key::U},          {"u", Key::U},        {"7", Key::Num7}, {"Escape", Key::Escape},
      {"backspace", Key::Backspace}, {"F13", std::nullopt}, {"", std::nullopt}};
  // Letter case is ignored on the way in, but key_name gives back one fixed spelling: "backspace"
  // finds the key and "Backspace" is its name.
  for (auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(key_from_name(name), key);
  }
  EXPECT_EQ(key_name(Key::Backspace), "Backspace");
}

}  // namespace
}  // namespace eng
