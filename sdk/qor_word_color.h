// QorWordColor: the colour of a compliance panel's body text, as a channel's record names it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {

enum class QorWordColor : std::int32_t {
  BLACK = 0,
  WHITE = 1,
};

/// (name, value) of every enumerator, for the record codec.
inline const std::vector<std::pair<std::string, QorWordColor>>& QorWordColorNames() {
  static const std::vector<std::pair<std::string, QorWordColor>> names{{"BLACK", QorWordColor::BLACK},
                                                                       {"WHITE", QorWordColor::WHITE}};
  return names;
}

}  // namespace crewgun
