/*
 * Builds the tweens that move rects, fade or recolour images and labels, and type out text. Each
 * public function finds the Tweens service and starts a small driver on the target's object:
 * start() records the current value and apply() writes the blend for the eased progress. The
 * typewriter driver also borrows a slot in TypewriterBuffers for its old and new text, and gives
 * it back when destroyed. Without the services it needs, a function logs a warning and returns an
 * empty Tween.
 */
#include "engine/gui/gui_tweens.h"

#include "engine/core/random.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- buffers

std::uint32_t TypewriterBuffers::acquire() {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = std::uint32_t(buffers_.size());
    buffers_.push_back(std::make_unique<Buffer>());
    // Room for every slot is set aside here, so the push_back in release(), which runs from a
    // destructor, does not have to allocate.
    free_.reserve(buffers_.size());
  }
  buffers_[i]->used = true;
  return i;
}

void TypewriterBuffers::release(std::uint32_t i) {
  // A second release of the same slot is ignored; otherwise it would be in free_ twice and be
  // handed to two tweens at once.
  if (i >= buffers_.size() || !buffers_[i]->used) return;
  Buffer& b = *buffers_[i];
  b.used = false;
  b.from.clear();  // capacity kept for the next tween
  b.to.clear();
  free_.push_back(i);
}

// ---------------------------------------------------------------- text

namespace {

// One unit of a text at `pos`: a markup tag (rich text) or one UTF-8 code point.
struct Unit {
  std::size_t length;
  bool tag;
};

// Length of the tag opening at `pos`, brackets included, or 0 if the '<' is plain text: "<b>"
// gives 3, "</b>" gives 4, and "< 3" gives 0 since a space cannot begin a tag.
std::size_t tag_length(std::string_view s, std::size_t pos) {
  std::size_t i = pos + 1;
  if (i < s.size() && s[i] == '/') ++i;
  if (i >= s.size()) return 0;
  const char first = s[i];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '#')) return 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '>') return i + 1 - pos;
    if (s[i] == '<' || s[i] == '\n') return 0;
  }
  return 0;
}

// Needs pos < s.size(). The length is at least 1, so the loops that step by it always reach the
// end.
Unit unit_at(std::string_view s, std::size_t pos, bool rich) {
  if (rich && s[pos] == '<')
    if (const std::size_t n = tag_length(s, pos)) return {n, true};
  const auto lead = static_cast<unsigned char>(s[pos]);
  // The lead byte tells the expected length: 0xC3 0xA9 is one unit of 2 bytes. A stray
  // continuation byte, below 0xC0, counts as a unit of its own.
  std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A cut-off or malformed sequence counts its bytes up to the next lead byte.
  std::size_t k = 1;
  while (k < n && pos + k < s.size() && (static_cast<unsigned char>(s[pos + k]) & 0xC0) == 0x80) ++k;
  return {k, false};
}

// Appends the tags of `s` and its characters numbered [first, last).
void append_range(std::string& out, std::string_view s, std::size_t first, std::size_t last, bool rich) {
  std::size_t shown = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const Unit u = unit_at(s, pos, rich);
    if (u.tag) {
      // Tags are copied whatever the range, so markup stays balanced while text is cut: [0, 1) of
      // "<b>abc</b>" gives "<b>a</b>".
      out.append(s.substr(pos, u.length));
    } else {
      if (shown >= first && shown < last) out.append(s.substr(pos, u.length));
      ++shown;
    }
    pos += u.length;
  }
}

constexpr std::string_view scramble_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Counts what the reader sees: "<b>Hi</b>" is 2 when rich, 9 when not.
std::size_t typewriter_length(std::string_view s, bool rich) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const Unit u = unit_at(s, pos, rich);
    n += !u.tag;
    pos += u.length;
  }
  return n;
}

void typewriter_text(std::string& out, std::string_view from, std::string_view to, std::size_t typed, bool rich,
                     ScrambleMode scramble, Random* random) {
  const std::size_t count = typewriter_length(to, rich);
  // Also catches an empty new text, where count is 0, before the division by count further down.
  if (typed >= count) {
    out.assign(to.data(), to.size());
    return;
  }
  out.clear();
  append_range(out, to, 0, typed, rich);
  if (scramble == ScrambleMode::all) {
    // One filler for each character still to come keeps the visible length at count throughout;
    // without a Random each filler is 'A'.
    for (std::size_t i = typed; i < count; ++i)
      out.push_back(scramble_chars[random ? std::size_t(random->range(0, int(scramble_chars.size()))) : 0]);
    return;
  }
  // The old text shows past the typed part; what it has beyond the new length drops away
  // steadily, so it is gone exactly when the last character is typed.
  const std::size_t old = typewriter_length(from, rich);
  std::size_t end = old;
  // From 10 characters to 4 with 2 typed, lround(6 * 2 / 4) = 3 are dropped, so end is 7 and old
  // characters 2 to 6 follow the typed ones.
  if (old > count) end -= std::size_t(std::lround(double(old - count) * double(typed) / double(count)));
  if (end > typed) append_range(out, from, typed, end, rich);
}

// ---------------------------------------------------------------- drivers

namespace {

struct AnchorMove {
  Rect* rect;
  glm::vec2 to;
  int axes;  // bit 0: x, bit 1: y
  bool snapping;
  glm::vec2 from{0.0f};

  // The origin is read here, not when the driver is built, so the move sets out from where the
  // rect is at that moment.
  void start(const TweenContext&) { from = rect->anchored_position; }
  void apply(const TweenContext&, float, float e) {
    glm::vec2 v = tween_lerp(from, to, e);
    if (snapping) v = snap(v);
    // Only the chosen axes are written, so separate x and y moves can run on one rect without
    // undoing each other.
    if (axes & 1) rect->anchored_position.x = v.x;
    if (axes & 2) rect->anchored_position.y = v.y;
  }
};

template <class C>
struct ColourTo {
  C* target;
  glm::vec4 to;
  bool alpha_only;
  glm::vec4 from{0.0f};

  void start(const TweenContext&) { from = target->color; }
  void apply(const TweenContext&, float, float e) {
    const glm::vec4 v = tween_lerp(from, to, e);
    if (alpha_only)
      target->color.a = v.a;
    else
      target->color = v;
  }
};

struct Typewriter {
  Label* label;
  std::shared_ptr<TypewriterBuffers> pool;
  std::uint32_t slot;
  std::size_t count;
  bool rich;
  ScrambleMode scramble;

  Typewriter(Label* l, std::shared_ptr<TypewriterBuffers> p, std::uint32_t s, std::size_t n, bool r, ScrambleMode m)
      : label(l), pool(std::move(p)), slot(s), count(n), rich(r), scramble(m) {}
  // Moving empties the source's pool pointer, so only the final holder releases the slot.
  // Declaring this constructor also rules out copies, which would release it twice.
  Typewriter(Typewriter&& o) noexcept
      : label(o.label), pool(std::move(o.pool)), slot(o.slot), count(o.count), rich(o.rich), scramble(o.scramble) {}
  Typewriter& operator=(Typewriter&&) = delete;
  ~Typewriter() {
    if (pool) pool->release(slot);
  }

  void start(const TweenContext&) {
    auto& b = pool->at(slot);
    // The old text is kept apart because apply() overwrites label->text at every step.
    b.from.assign(label->text);
  }
  void apply(const TweenContext& c, float, float e) {
    const auto& b = pool->at(slot);
    // Easing may overshoot, and a negative value must not reach the unsigned cast. With count 10,
    // e = 0.34 gives 3 typed characters.
    const auto typed = std::size_t(std::lround(double(std::clamp(e, 0.0f, 1.0f)) * double(count)));
    typewriter_text(label->text, b.from, b.to, typed, rich, scramble, &c.world.random());
  }
};

Tweens* tweens_for(Component& c, const char* what) {
  Tweens* t = Tweens::of(c.world());
  if (!t) c.log().warn(std::string(what) + " on '" + c.object().path() + "' not started: no tween service");
  return t;
}

Tween anchor(Rect& rect, glm::vec2 end, int axes, float duration, bool snapping) {
  Tweens* t = tweens_for(rect, "anchored move");
  if (!t) return {};
  return t->start(rect.object().id(), duration, AnchorMove{&rect, end, axes, snapping});
}

template <class C>
Tween colour(C& c, glm::vec4 end, bool alpha_only, float duration) {
  Tweens* t = tweens_for(c, "fade");
  if (!t) return {};
  return t->start(c.object().id(), duration, ColourTo<C>{&c, end, alpha_only});
}

}  // namespace

namespace gui_tween {

Tween anchor_move(Rect& rect, glm::vec2 end, float duration, bool snapping) {
  return anchor(rect, end, 3, duration, snapping);
}
Tween anchor_move_x(Rect& rect, float end, float duration, bool snapping) {
  // The 0 for y is a filler: axes 1 selects x alone. anchor_move_y does the reverse with axes 2.
  return anchor(rect, {end, 0.0f}, 1, duration, snapping);
}
Tween anchor_move_y(Rect& rect, float end, float duration, bool snapping) {
  return anchor(rect, {0.0f, end}, 2, duration, snapping);
}

// The zero red, green and blue are never applied, since alpha_only makes the driver write just the
// alpha.
Tween fade(Image& image, float end, float duration) { return colour(image, {0, 0, 0, end}, true, duration); }
Tween fade(Label& label, float end, float duration) { return colour(label, {0, 0, 0, end}, true, duration); }
Tween color(Image& image, glm::vec4 end, float duration) { return colour(image, end, false, duration); }
Tween color(Label& label, glm::vec4 end, float duration) { return colour(label, end, false, duration); }

Tween typewriter(Label& label, std::string_view end, float duration, bool rich_text, ScrambleMode scramble) {
  Tweens* t = tweens_for(label, "typewriter");
  if (!t) return {};
  auto* buffers = label.services().get<TypewriterBuffers>();
  if (!buffers) {
    label.log().warn("typewriter on '" + label.object().path() + "' not started: no GUI service");
    return {};
  }
  // Taken only after both services are found, so the early returns above leave no slot in use.
  const std::uint32_t slot = buffers->acquire();
  // Copied, so the caller's text need only last for this call.
  buffers->at(slot).to.assign(end.data(), end.size());
  // A refused start destroys the driver, which hands the buffer back.
  return t->start(label.object().id(), duration,
                  Typewriter{&label, buffers->shared_from_this(), slot, typewriter_length(end, rich_text), rich_text,
                             scramble});
}

}  // namespace gui_tween
}  // namespace eng
