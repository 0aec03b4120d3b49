/*
 * Gives the registry the three fields a material record can carry: "name", "colour" and "texture".
 */
#include "engine/render/material.h"

#include "engine/content/registry.h"

namespace eng {

void Material::reflect(Registry& registry) {
  registry.record<Material>("Material")
      .field("name", &Material::name)
      .field("colour", &Material::colour)
      .field("texture", &Material::texture);
}

}  // namespace eng
