// Material: how a mesh surface looks — a name, an RGBA colour and an optional texture. A plain
// record, written inline where it is used ({"name": "Glass", "colour": [1, 1, 1, 0.4],
// "texture": {"asset": "resources/textures/glass.png"}}), or kept as a record file below
// content/resources/ and loaded with Content::load_record<Material>.
#pragma once

#include "engine/content/refs.h"

#include <glm/vec4.hpp>

#include <string>

namespace eng {

class Registry;

struct Material {
  static void reflect(Registry& registry);

  std::string name{};            ///< what game code tells materials apart by ("Glass")
  glm::vec4 colour{1.0f};        ///< RGBA, each 0-1
  AssetRef texture{};            ///< a picture below content/; none = plain colour

  friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace eng
