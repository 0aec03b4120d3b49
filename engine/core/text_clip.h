// Text clip: outside text (names, keys, messages from the Java side) quoted in a log line or an
// error is cut to a bounded length, so a huge input never makes a huge line.
// Traps: the cut falls on a UTF-8 character boundary; a clipped text ends in "...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

/// Characters of an outside text that a log line or an error quotes.
inline constexpr std::size_t clip_length = 120;

/// Length of the longest prefix of `text` of at most `max` bytes that ends on a character
/// boundary (a UTF-8 continuation byte never starts the rest).
inline std::size_t utf8_prefix(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  return n;
}

/// `text`, or its first characters and "..." when it is longer than `max` bytes.
inline std::string clip_text(std::string_view text, std::size_t max = clip_length) {
  if (text.size() <= max) return std::string(text);
  const std::size_t keep = max > 3 ? max - 3 : 0;
  return std::string(text.substr(0, utf8_prefix(text, keep))) + "...";
}

}  // namespace eng
