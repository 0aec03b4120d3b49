// Count text: how health numbers show on blocks, barrels and the safe. Above 1000 the value is
// shown in thousands with exactly two decimals and a "K" (1500 -> "1.50K", 12345 -> "12.35K",
// halves rounded away from zero); 1000 or less as a plain integer.
#pragma once

#include <string_view>

namespace eng {
class Label;
}

namespace crewgun {

/// Room for any int in either form.
struct CountTextBuffer {
  char chars[24];
};

/// The count text of `value`, written into `buf`.
std::string_view count_text(int value, CountTextBuffer& buf);

/// Sets the label to the count text of `value`; nothing without a label. Does not allocate once
/// the label's text has held 24 characters.
void show_count_text(eng::Label* label, int value);

}  // namespace crewgun
