/*
 * Looks an image's picture up in the Pictures service at each call and keeps no pointer itself.
 * The size query and native sizing build on that lookup, so both come up empty when it does.
 */
#include "engine/gui/image.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/gui/picture.h"
#include "engine/gui/rect.h"

namespace eng {

const Picture* Image::picture_data() const {
  if (!picture) return nullptr;
  Pictures* pictures = services().get<Pictures>();
  if (!pictures) return nullptr;
  const Picture& p = pictures->get(picture.path);
  return p.ok() ? &p : nullptr;
}

std::optional<glm::ivec2> Image::picture_size() const {
  const Picture* p = picture_data();
  if (!p) return std::nullopt;
  return p->size();
}

bool Image::set_native_size() {
  Rect* rect = object().get<Rect>();
  std::optional<glm::ivec2> size = picture_size();
  if (!rect || !size) return false;
  // Equal anchors span nothing, so size_delta becomes the size itself: a 64 x 32 picture gives a
  // 64 x 32 rect.
  rect->anchor_max = rect->anchor_min;
  rect->size_delta = glm::vec2(*size);
  return true;
}

void Image::reflect(Registry& r) {
  r.component<Image>("Image")
      .field("picture", &Image::picture)
      .field("color", &Image::color)
      .field("raycast_target", &Image::raycast_target);
}

}  // namespace eng
