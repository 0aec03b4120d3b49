/*
 * Moves values between JSON and reflected C++ objects, and delivers named messages to components.
 * Types enter through add, which files them under name and C++ type; everything else looks them up
 * there. Reading follows the JSON's keys, writing follows the registered fields. A record stops at
 * its first error, while a component collects all of them.
 */
#include "engine/content/registry.h"

#include "engine/content/json_limits.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_clip.h"

namespace eng {

std::string describe(const Json& j) { return describe_json(j); }

namespace {
// Record codecs need the registry; field readers reach it through the context.
const TypeInfo* record_type(const Registry& reg, std::type_index type) { return reg.find(type); }
}  // namespace

Result<> read_record(std::type_index type, void* record, const Json& j, ReadContext& ctx) {
  const TypeInfo* t = record_type(ctx.registry, type);
  if (!t) return Error{"unregistered record type"};
  if (!j.is_object()) return Error{"expected an object of " + t->name + " fields, got " + describe(j)};
  // Fields the object does not mention keep their values, and those read before an error stay
  // changed.
  for (auto& [name, value] : j.items()) {
    const FieldInfo* f = t->field(name);
    if (!f) return Error{"unknown field \"" + clip_text(name) + "\" of " + t->name};
    if (auto e = f->read(record, value, ctx); !e) return Error{name + ": " + e.error()};
  }
  return {};
}

Json write_record(std::type_index type, const void* record, WriteContext& ctx) {
  const TypeInfo* t = record_type(ctx.registry, type);
  if (!t) return nullptr;
  Json out = Json::object();
  // An input has an empty write function, and calling that would throw.
  for (auto& f : t->fields)
    if (!f.is_input()) out[f.name] = f.write(record, ctx);
  return out;
}

TypeInfo& Registry::add(std::string name, std::type_index type) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo& ref = *info;
  // Points at the heap object that by_name_ owns, so the address holds as the maps grow; the
  // builder keeps a reference to it too.
  by_type_[type] = &ref;
  by_name_[std::move(name)] = std::move(info);
  return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

Component* Registry::component_of(const GameObject& o, const TypeInfo* t) const {
  // Without this test a null `t` would match the first unregistered component, for which `of` also
  // gives null.
  if (t)
    for (auto& c : o.components())
      if (of(*c) == t) return c.get();
  return nullptr;
}

void Registry::read_fields(Component& c, const TypeInfo& t, const Json& fields, ReadContext& ctx,
                           std::vector<std::string>& errors) const {
  if (!fields.is_object()) {
    errors.push_back("fields: expected an object, got " + describe(fields));
    return;
  }
  // The field readers cast this pointer straight back to the registered type, so it must be that
  // type's address, which can differ from the Component's.
  void* owner = t.to_owner(c);
  for (auto& [name, value] : fields.items()) {
    const FieldInfo* f = t.field(name);
    if (!f) {
      errors.push_back("field \"" + clip_text(name) + "\": unknown field of " + t.name);
      continue;
    }
    // Tells the reader, through the context, which field it is on; cleared after the loop so that
    // no stale name remains.
    ctx.field = name;
    if (auto e = f->read(owner, value, ctx); !e) errors.push_back("field \"" + name + "\": " + e.error());
  }
  ctx.field = {};
}

Json Registry::write_fields(const Component& c, const TypeInfo& t) const {
  WriteContext ctx{*this};
  Json out = Json::object();
  // to_owner takes a mutable component, but the result is only read from.
  const void* owner = t.to_owner(const_cast<Component&>(c));
  for (auto& f : t.fields)
    if (!f.is_input()) out[f.name] = f.write(owner, ctx);
  return out;
}

bool Registry::dispatch(Component& c, std::string_view name, const MessageArg& arg) {
  const TypeInfo* t = of(c);
  if (!t) return false;
  // The first handler of that name wins.
  for (auto& h : t->handlers) {
    if (h.name != name) continue;
    // The sender is outside (a message from the Java side, a script): a bad argument is logged.
    if (auto called = h.call(c, arg); !called)
      log_.warn("message '" + std::string(name) + "' to " + t->name + " not delivered: " + called.error());
    return true;  // the handler exists, whether or not the argument was good
  }
  return false;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : by_name_) out.push_back(n);
  return out;
}

}  // namespace eng
