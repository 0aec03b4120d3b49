/*
 * Walks the live tree depth first from the world's roots and nests each object's children inside
 * its own JSON. The registry supplies each component's type name and field values.
 */
#include "engine/content/scene_dump.h"

#include "engine/core/world.h"

namespace eng {
namespace {

Json vec(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

// The tag's name; a tag the world's table does not name shows its id.
Json tag_text(const GameObject& o) {
  const std::string_view name = o.world().tags().name(o.tag);
  // The id goes out as a number, so a reader of "tag" must accept both a number and a string. An
  // untagged object whose tag has no name gives an empty string.
  if (name.empty() && o.tag != Tags::untagged) return o.tag.id;
  return std::string(name);
}

}  // namespace

Json dump_object(const GameObject& o, const Registry& registry) {
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    const TypeInfo* t = registry.of(*c);
    // A component of an unregistered type still gets an entry, with a null type and no fields, so
    // positions in the array match the object's component order.
    if (t) comps.push_back({{"type", t->name}, {"enabled", c->enabled()}, {"fields", registry.write_fields(*c, *t)}});
    else comps.push_back({{"type", nullptr}, {"enabled", c->enabled()}, {"fields", Json::object()}});
  }
  Json children = Json::array();
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (const GameObject* ch = o.child(i)) children.push_back(dump_object(*ch, registry));
  return {{"name", o.name},
          {"path", o.path()},
          {"active", o.active_self()},
          {"tag", tag_text(o)},
          {"layer", o.layer},
          {"position", vec(o.transform.local_position)},
          {"rotation", vec(o.transform.local_euler())},
          {"scale", vec(o.transform.local_scale)},
          {"components", std::move(comps)},
          {"children", std::move(children)}};
}

Json dump_world(const World& world, const Registry& registry) {
  Json objects = Json::array();
  for (ObjectId id : world.roots())
    if (const GameObject* o = world.resolve(id)) objects.push_back(dump_object(*o, registry));
  return {{"objects", std::move(objects)}};
}

}  // namespace eng
