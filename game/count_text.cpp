#include "game/count_text.h"

#include "engine/gui/label.h"

#include <charconv>
#include <cstdint>

namespace crewgun {

std::string_view count_text(int value, CountTextBuffer& buf) {
  char* const begin = buf.chars;
  char* const end = buf.chars + sizeof buf.chars;
  if (value <= 1000) {
    const auto r = std::to_chars(begin, end, value);
    return {begin, std::size_t(r.ptr - begin)};
  }
  // Hundredths of a thousand, rounded half up in integers: floating point would show 12345 as
  // 12.34K (12.345 is not exact in binary).
  const std::int64_t hundredths = (std::int64_t(value) + 5) / 10;
  char* p = std::to_chars(begin, end, hundredths / 100).ptr;
  const int frac = int(hundredths % 100);
  *p++ = '.';
  *p++ = char('0' + frac / 10);
  *p++ = char('0' + frac % 10);
  *p++ = 'K';
  return {begin, std::size_t(p - begin)};
}

void show_count_text(eng::Label* label, int value) {
  if (!label) return;
  CountTextBuffer buf;
  label->set_text(count_text(value, buf));
}

}  // namespace crewgun
