// GUI tweens: drivers of the tween library for the UI toolkit — anchored moves of a Rect
// (both axes, X only, Y only), colour and alpha fades of an Image or a label (Text, TextMesh),
// and typewriter text. Each returns the library's Tween handle, so the usual chained settings
// apply: gui_tween::anchor_move_y(header, -126.0f, 1.0f).ease(Ease::linear);
// Depends on: the World's Tweens service (absent: a null handle and a warning) and, for
// typewriter text, the TypewriterBuffers service that the Gui installs.
// Traps: like every tween, the start value is read when the tween begins playing, not when it
// is created. Nothing here allocates in a running game: the typewriter's texts live in pooled
// buffers that keep their capacity, and it writes the label through its reused buffer.
#pragma once

#include "engine/tween/tween.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Image;
class Label;
class Random;
class Rect;
class World;

enum class ScrambleMode {
  none,  ///< the characters not typed yet show the text as it was, dropping away as typing goes
  all,   ///< the characters not typed yet show random letters and digits
};

/// Pooled text buffers of running typewriter tweens: a buffer returns to the pool when its tween
/// ends and keeps its capacity for the next one. Shared with the tweens that hold a buffer, so it
/// outlives them whatever the teardown order.
class TypewriterBuffers : public std::enable_shared_from_this<TypewriterBuffers> {
 public:
  struct Buffer {
    std::string from, to;
    bool used = false;
  };
  /// A free buffer's index (growing the pool when all are taken).
  std::uint32_t acquire();
  void release(std::uint32_t index);
  Buffer& at(std::uint32_t index) { return *buffers_[index]; }
  std::size_t in_use() const { return buffers_.size() - free_.size(); }
  std::size_t capacity() const { return buffers_.size(); }

 private:
  std::vector<std::unique_ptr<Buffer>> buffers_;
  std::vector<std::uint32_t> free_;
};

namespace gui_tween {

/// The rect's anchored position to `end` (canvas units); snapping rounds to whole units.
Tween anchor_move(Rect& rect, glm::vec2 end, float duration, bool snapping = false);
Tween anchor_move_x(Rect& rect, float end, float duration, bool snapping = false);
Tween anchor_move_y(Rect& rect, float end, float duration, bool snapping = false);

/// Alpha to `end` (0..1), colour unchanged.
Tween fade(Image& image, float end, float duration);
Tween fade(Label& label, float end, float duration);
/// The whole colour (RGBA) to `end`.
Tween color(Image& image, glm::vec4 end, float duration);
Tween color(Label& label, glm::vec4 end, float duration);

/// Types `end` into the label over `duration`, one character (UTF-8 code point) after
/// another, over whatever the label shows when the tween begins. With rich_text, markup tags
/// (<b>, <color=#ff0000>, </size>, ...) count as no characters and appear whole: the part typed
/// so far keeps its tags and is followed by the tags of the rest, so markup stays balanced.
Tween typewriter(Label& label, std::string_view end, float duration, bool rich_text = true,
                 ScrambleMode scramble = ScrambleMode::none);

}  // namespace gui_tween

/// The typewriter's text at `typed` characters of `to` (of `to_count` in all), over `from`; the
/// tween's apply step, public for tests. Writes `out` in place (its buffer is reused).
void typewriter_text(std::string& out, std::string_view from, std::string_view to, std::size_t typed,
                     bool rich_text, ScrambleMode scramble, Random* random);
/// Characters of `s` (code points, tags not counted when rich_text).
std::size_t typewriter_length(std::string_view s, bool rich_text);

}  // namespace eng
