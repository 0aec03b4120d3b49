// UTF-8 <-> UTF-16 for Java strings. JNI's own "UTF" functions speak modified UTF-8 (surrogate
// pairs as two 3-byte sequences, NUL as two bytes), and bad bytes handed to them are undefined
// behaviour inside the JVM; so text crosses as UTF-16. Invalid input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace eng {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace eng
