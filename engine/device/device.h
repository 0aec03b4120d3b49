// Device: what the game may ask of the device it runs on.
#pragma once

#include <glm/vec2.hpp>

#include <string>

namespace eng {

struct Device {
  bool is_android = false;
  std::string language = "English";  ///< system language name
  glm::ivec2 screen{1080, 1920};     ///< pixels
};

}  // namespace eng
