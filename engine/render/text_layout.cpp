/*
 * Turns a string, optionally with rich text tags, into positioned glyphs and lines inside a box.
 * layout() calls parse() once to get items whose advances are in ems, then place() once per size
 * tried, which breaks lines, measures them and aligns them. Since items do not depend on the base
 * size, auto-sizing repeats only place(). The result lives in out_, which each place() call
 * rebuilds, so the reference layout() returns shows the latest layout only.
 */
#include "engine/render/text_layout.h"

#include "engine/core/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr float fit_slack = 0.01f;  // layout units of rounding a fit may exceed the box by

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

// Scripts written without spaces, where a line may break between any two characters.
bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Chinese and Japanese line-breaking rules: characters that may not begin a line (closing
// punctuation) and that may not end one (opening brackets).
bool no_line_start(char32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A:
    case 0xFF1B: case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x300B:
    case 0x3009: case 0x2026: case 0x2025: case 0x30FC: case 0x3005: case 0xFF5D: case 0xFF3D:
    case 0x201D: case 0x2019: case ',': case '.': case '!': case '?': case ';': case ':': case ')':
    case ']': case '}': case '%':
      return true;
    default:
      return false;
  }
}
bool no_line_end(char32_t c) {
  switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x300A: case 0x3008:
    case 0x201C: case 0x2018: case 0xFF5B: case 0xFF3B: case '(': case '[': case '{':
      return true;
    default:
      return false;
  }
}

bool visible(char32_t c) { return c >= 0x20 && !is_space(c) && c != 0x7F; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters of the first argument only; the second must already be lower case.
bool equals_lower(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// A tag value without the quotes around it, if it has them ("#ff0000", '12').
std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Leaves out untouched when it returns false, so a bad value makes the tag unknown to parse().
bool parse_colour(std::string_view v, glm::vec4& out) {
  v = unquoted(v);
  if (!v.empty() && v[0] == '#') {
    v.remove_prefix(1);
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < v.size() && i < d.size(); ++i)
      if ((d[i] = hex_digit(v[i])) < 0) return false;
    if (v.size() == 3 || v.size() == 4) {
      // Multiplying by 17 doubles a hex digit (0xF becomes 255): #f80 gives 1, 136/255, 0, and
      // alpha 1 because the fourth digit is absent.
      for (std::size_t i = 0; i < 4; ++i) out[static_cast<int>(i)] = i < v.size() ? d[i] * 17 / 255.0f : 1.0f;
      return true;
    }
    if (v.size() == 6 || v.size() == 8) {
      // Pairs of digits form bytes: in #ff8000 green is 128/255, and i = 3 would start at digit 6,
      // past the end, so alpha is 1.
      for (std::size_t i = 0; i < 4; ++i)
        out[static_cast<int>(i)] = 2 * i < v.size() ? (d[2 * i] * 16 + d[2 * i + 1]) / 255.0f : 1.0f;
      return true;
    }
    return false;
  }
  struct Named {
    std::string_view name;
    std::uint32_t rgb;
  };
  static constexpr Named names[] = {
      {"aqua", 0x00ffff},   {"black", 0x000000},  {"blue", 0x0000ff},      {"brown", 0xa52a2a},
      {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
      {"grey", 0x808080},   {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
      {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},     {"olive", 0x808000},
      {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},
      {"teal", 0x008080},   {"white", 0xffffff},  {"yellow", 0xffff00},
  };
  for (const Named& n : names)
    if (equals_lower(v, n.name)) {
      out = {((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f, (n.rgb & 0xFF) / 255.0f, 1.0f};
      return true;
    }
  return false;
}

bool parse_size(std::string_view v, float& out) {
  v = unquoted(v);
  float f = 0.0f;
  // Writing the test as !(f > 0) rejects NaN along with zero and negative sizes.
  if (!parse_number(v, f) || !(f > 0.0f) || !std::isfinite(f)) return false;
  out = f;
  return true;
}

}  // namespace

// pos must be inside text. Malformed input consumes one byte and yields the replacement character,
// so decoding always advances and picks up again at the next valid lead byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t c = 0, min = 0;
  // min is the smallest code point that needs this many bytes; it later rejects overlong forms
  // such as C0 80, which would decode to 0.
  if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; min = 0x10000; }
  else { ++pos; return replacement; }
  if (pos + extra >= text.size()) { ++pos; return replacement; }  // truncated
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) { ++pos; return replacement; }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++pos; return replacement; }
  pos += static_cast<std::size_t>(extra) + 1;
  return c;
}

TextLayoutParams TextLayout::params_of(const Label& l, FontId font, glm::vec2 box, float units_per_point) {
  return TextLayoutParams{.font = font,
                          .font_size = l.font_size,
                          .auto_size = l.auto_size,
                          .min_size = l.min_size,
                          .max_size = l.max_size,
                          .line_spacing = l.line_spacing,
                          .alignment = l.alignment,
                          .rich_text = l.rich_text,
                          .color = l.color,
                          .box = box,
                          .wrap = true,
                          .units_per_point = units_per_point};
}

// Tags change the running style and add no item. Colours and sizes nest on stacks, bold and italic
// by counters, and surplus closing tags are ignored. A colour tag's alpha is multiplied by the
// base colour's, so a faded label fades its coloured parts too.
void TextLayout::parse(std::string_view text, const TextLayoutParams& p) {
  items_.clear();
  color_stack_.clear();
  size_stack_.clear();
  int bold = 0, italic = 0;
  const float space_em = fonts_.advance(p.font, ' ');
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (p.rich_text && text[pos] == '<') {
      const std::size_t close = text.find('>', pos + 1);
      // A '<' without a '>' within 64 bytes, or with an unknown tag, falls through and is laid out
      // as ordinary text.
      if (close != std::string_view::npos && close - pos <= 64) {
        const std::string_view tag = text.substr(pos + 1, close - pos - 1);
        bool known = true;
        glm::vec4 colour;
        float size = 0.0f;
        if (equals_lower(tag, "b")) ++bold;
        else if (equals_lower(tag, "/b")) bold = std::max(0, bold - 1);
        else if (equals_lower(tag, "i")) ++italic;
        else if (equals_lower(tag, "/i")) italic = std::max(0, italic - 1);
        else if (equals_lower(tag, "/color")) { if (!color_stack_.empty()) color_stack_.pop_back(); }
        else if (equals_lower(tag, "/size")) { if (!size_stack_.empty()) size_stack_.pop_back(); }
        else if (tag.size() > 6 && equals_lower(tag.substr(0, 6), "color=") && parse_colour(tag.substr(6), colour))
          color_stack_.push_back({colour.r, colour.g, colour.b, colour.a * p.color.a});
        else if (tag.size() > 5 && equals_lower(tag.substr(0, 5), "size=") && parse_size(tag.substr(5), size))
          size_stack_.push_back(size);
        else known = false;
        if (known) {
          pos = close + 1;
          continue;
        }
      }
    }
    const char32_t c = decode_utf8(text, pos);
    if (c == '\r') continue;
    // Size 0 marks text outside any size tag; place() gives it the base size. Tagged text keeps
    // its own size, so auto-sizing does not shrink it.
    Item it{c, 0.0f, size_stack_.empty() ? 0.0f : size_stack_.back(),
            color_stack_.empty() ? p.color : color_stack_.back(), bold > 0, italic > 0};
    if (c == '\t') it.advance_em = space_em * 4.0f;
    else if (c != '\n') it.advance_em = fonts_.advance(p.font, c);
    items_.push_back(it);
  }
}

// Lays out all items at one base size and reports whether they fit. A box width of 0 or less turns
// off wrapping and the width check; a height of 0 or less turns off the height check.
bool TextLayout::place(const TextLayoutParams& p, float size_pt) {
  out_.glyphs.clear();
  out_.lines.clear();
  out_.font_size = size_pt;
  out_.extent = {0.0f, 0.0f};
  const float upp = p.units_per_point;
  const float base = size_pt * upp;
  const FontMetrics m = fonts_.metrics(p.font);
  const float width = p.box.x;
  const bool wrap = p.wrap && width > 0.0f;
  const auto size_of = [&](const Item& it) { return it.size_pt > 0.0f ? it.size_pt * upp : base; };
  const auto advance_of = [&](const Item& it) { return it.advance_em * size_of(it); };

  // Line breaking: ranges of items, kept in TextLine's first/count until placement below.
  const int n = static_cast<int>(items_.size());
  const auto push_line = [&](int first, int end) { out_.lines.push_back(TextLine{first, end - first, 0.0f, 0.0f}); };
  int line_start = 0, break_at = -1;
  float x = 0.0f;
  for (int i = 0; i < n;) {
    const Item& it = items_[i];
    if (it.c == '\n') {
      push_line(line_start, i);
      line_start = ++i;
      x = 0.0f;
      break_at = -1;
      continue;
    }
    const float adv = advance_of(it);
    // Requiring i > line_start puts at least one item on every line, so a box narrower than one
    // character cannot loop forever. Spaces never cause a break; they hang past the edge and are
    // left out of the line's width.
    if (wrap && i > line_start && !is_space(it.c) && x + adv > width + fit_slack) {
      // Breaks before a CJK character, else after the last break opportunity, else inside the
      // word. With advances of 1 and width 4, "aa bbb" overflows at its second b and breaks at
      // index 3, giving "aa " and "bbb".
      int end = (is_cjk(it.c) || break_at <= line_start) ? i : break_at;
      // Steps back until neither side of the break is forbidden. If a full stop (0x3002) at index
      // 3 overflows after three ideographs, the break moves to 2, so the third ideograph goes down
      // with it. When no allowed place exists, the first choice stands.
      for (int e = end; e - 1 > line_start; --e) {  // the character before moves down with it
        if (!no_line_start(items_[e].c) && !no_line_end(items_[e - 1].c)) {
          end = e;
          break;
        }
      }
      push_line(line_start, end);
      line_start = end;
      while (line_start < n && is_space(items_[line_start].c)) ++line_start;
      // Items moved to the new line are measured again from its start.
      i = line_start;
      x = 0.0f;
      break_at = -1;
      continue;
    }
    x += adv;
    ++i;
    // A break falls after this item, so the index stored is the next one.
    if (is_space(it.c) || is_cjk(it.c)) break_at = i;
  }
  // Text ending in a newline gets an empty last line, so "a\n" has two lines; empty text has none.
  if (n > 0 && (line_start < n || items_.back().c == '\n')) push_line(line_start, n);

  // Vertical metrics per line, then placement.
  float height = 0.0f, baseline = 0.0f, last_size = base;
  bool fits = true;
  for (std::size_t li = 0; li < out_.lines.size(); ++li) {
    TextLine& line = out_.lines[li];
    float line_size = 0.0f, w = 0.0f, trailing = 0.0f;
    for (int i = line.first; i < line.first + line.count; ++i) {
      const Item& it = items_[i];
      line_size = std::max(line_size, size_of(it));
      const float adv = advance_of(it);
      w += adv;
      // Sums the run of spaces at the end and resets at any other character, so spaces inside the
      // line still count.
      trailing = is_space(it.c) ? trailing + adv : 0.0f;
    }
    // An empty line has no items to give it a height, so it takes the base size.
    if (line_size == 0.0f) line_size = base;
    line.width = w - trailing;
    // The first baseline sits one ascent below the top, later ones a scaled line height further.
    // With ascender 0.8, line height 1.2, descender -0.2, spacing 1 and size 10, two lines have
    // baselines 8 and 20 and a height of 22.
    baseline += li == 0 ? m.ascender * line_size : m.line_height * line_size * p.line_spacing;
    line.baseline = baseline;
    last_size = line_size;
    out_.extent.x = std::max(out_.extent.x, line.width);
    if (width > 0.0f && line.width > width + fit_slack) fits = false;
  }
  if (!out_.lines.empty()) height = baseline - m.descender * last_size;
  out_.extent.y = height;
  if (p.box.y > 0.0f && height > p.box.y + fit_slack) fits = false;

  // Alignment counts row by row through a 3 x 3 grid: 5 is column 2, row 1, so right and middle.
  const int column = static_cast<int>(p.alignment) % 3, row = static_cast<int>(p.alignment) / 3;
  // Text taller than the box gets a negative top when middle or bottom aligned, and so starts
  // above the box.
  const float top = row == 0 ? 0.0f : row == 1 ? (p.box.y - height) * 0.5f : p.box.y - height;
  for (TextLine& line : out_.lines) {
    float pen = column == 0 ? 0.0f : column == 1 ? (p.box.x - line.width) * 0.5f : p.box.x - line.width;
    const int first = line.first, end = line.first + line.count;
    line.baseline += top;
    // From here first and count refer to out_.glyphs instead of items_, which is why the item
    // range was saved above.
    line.first = static_cast<int>(out_.glyphs.size());
    for (int i = first; i < end; ++i) {
      const Item& it = items_[i];
      if (visible(it.c))
        out_.glyphs.push_back(PlacedGlyph{it.c, {pen, line.baseline}, size_of(it), it.color, it.bold, it.italic});
      // Items without a glyph still move the pen, which keeps the gaps between words.
      pen += advance_of(it);
    }
    line.count = static_cast<int>(out_.glyphs.size()) - line.first;
  }
  out_.fits = fits;
  return fits;
}

const LaidText& TextLayout::layout(std::string_view text, const TextLayoutParams& p) {
  parse(text, p);
  if (!p.auto_size) {
    (void)place(p, p.font_size);  // whether it fits is kept in out_.fits
    return out_;
  }
  const float lo = std::max(p.min_size, 0.0f);
  const float hi = std::max(p.max_size, lo);
  if (place(p, hi)) return out_;
  // Whole points down from the largest; the first that fits is wanted. Smaller text never
  // needs more room, so a binary search over the steps finds it.
  const int steps = static_cast<int>(std::floor(hi - lo));
  // Step k stands for size hi - k. For sizes 10 to 20 where 14 is the largest that fits, it tries
  // 15 (no), 12 (yes), then 14 (yes).
  int low = 1, high = steps, best = -1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (place(p, hi - static_cast<float>(mid))) {
      // The last size tried need not be the best, so the winner is placed once more after the loop
      // to leave out_ holding it.
      best = mid;
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  (void)place(p, best > 0 ? hi - static_cast<float>(best) : lo);  // the smallest may not fit: out_.fits says
  return out_;
}

}  // namespace eng
