// Registry: every component type and record type the content may name, with its reflected
// fields and, for components, its factory and named message handlers. One registration serves
// loading, the scene dump, the headless host's "set" and message dispatch.
//
//   reg.component<GameManager>("GameManager")
//      .field("speed", &GameManager::speed)
//      .handler("resetall", &GameManager::resetall);
//   reg.record<AdData>("AdData").field("key", &AdData::key);
//
// A field is stored and dumped. An input is read like a field but kept nowhere: its function
// applies the value to the component when the content is built (a gate's "left": "+3" sets
// that side's operation, number, label and colour), so it has no value to dump.
//
// Handlers take no argument, a text or an int. A text message to an int handler is parsed
// (a non-number is logged and not delivered); an int message to a text handler passes its
// decimal text; a message without argument passes "" or 0.
// Filled once at start-up; read-only (and so safe to read from the loader thread) afterwards.
#pragma once

#include "engine/content/field_codec.h"
#include "engine/core/component.h"
#include "engine/core/message.h"

#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

struct FieldInfo {
  std::string name;
  std::function<Result<>(void* owner, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* owner, WriteContext& ctx)> write;  ///< empty for an input
  bool is_input() const { return !write; }
};

struct HandlerInfo {
  std::string name;
  /// Runs the handler; an error when the argument does not fit.
  std::function<Result<>(Component& c, const MessageArg& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool is_component = false;
  std::function<std::unique_ptr<Component>()> factory;  ///< components only
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  /// Casts a Component to the registered type's address (components only).
  std::function<void*(Component&)> to_owner;
  /// A default-made record (records only): tools read trial values into it to learn its fields.
  std::function<std::shared_ptr<void>()> blank;

  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& field(std::string name, M T::*member) {
    info_.fields.push_back({std::move(name),
                            [member](void* o, const Json& j, ReadContext& ctx) {
                              return Codec<M>::read(static_cast<T*>(o)->*member, j, ctx);
                            },
                            [member](const void* o, WriteContext& ctx) {
                              return Codec<M>::write(static_cast<const T*>(o)->*member, ctx);
                            }});
    return *this;
  }

  /// A float or vector field that measures the world: values beyond its bound are refused.
  template <class M>
  TypeBuilder& field(std::string name, M T::*member, WorldMeasure measure) {
    return checked(std::move(name), member, [measure](const M& v) { return check_world_range(measure, v); });
  }

  /// An integer field with bounds: values outside them are refused.
  TypeBuilder& field(std::string name, int T::*member, IntRange range) {
    return checked(std::move(name), member, [range](const int& v) { return check_int_range(range, v); });
  }

  /// An integer field that holds layers: a mask (number or layer names) or one layer.
  TypeBuilder& field(std::string name, int T::*member, LayerField kind) {
    info_.fields.push_back({std::move(name),
                            [member, kind](void* o, const Json& j, ReadContext& ctx) {
                              return read_layer_field(kind, static_cast<T*>(o)->*member, j, ctx);
                            },
                            [member](const void* o, WriteContext& ctx) {
                              return Codec<int>::write(static_cast<const T*>(o)->*member, ctx);
                            }});
    return *this;
  }

  /// A field kept behind a setter: the value is read into a copy of what `get` gives and handed
  /// to `set`, which may act on it (a renderer finds its materials' pictures); dumped from `get`.
  template <class M, class Base>
  TypeBuilder& field(std::string name, const M& (Base::*get)() const, void (Base::*set)(M)) {
    static_assert(std::is_base_of_v<Base, T>);
    info_.fields.push_back({std::move(name),
                            [get, set](void* o, const Json& j, ReadContext& ctx) {
                              T& owner = *static_cast<T*>(o);
                              M v = (owner.*get)();
                              if (auto e = Codec<M>::read(v, j, ctx); !e) return e;
                              (owner.*set)(std::move(v));
                              return Result<>();
                            },
                            [get](const void* o, WriteContext& ctx) {
                              return Codec<M>::write((static_cast<const T*>(o)->*get)(), ctx);
                            }});
    return *this;
  }

  /// A build-time input: `apply` turns the value into changes of the component (and of what
  /// its fields reference), or returns what is wrong. It runs in reading order, so it sees the
  /// fields read before it.
  TypeBuilder& input(std::string name, std::function<Result<>(T&, const Json&, ReadContext&)> apply) {
    info_.fields.push_back({std::move(name),
                            [apply = std::move(apply)](void* o, const Json& j, ReadContext& ctx) {
                              return apply(*static_cast<T*>(o), j, ctx);
                            },
                            {}});
    return *this;
  }

  template <class E>
  TypeBuilder& field(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names) {
    static_assert(std::is_enum_v<E>);
    auto codec = std::make_shared<EnumCodec<E>>(EnumCodec<E>{std::move(names)});
    info_.fields.push_back({std::move(name),
                            [member, codec](void* o, const Json& j, ReadContext&) {
                              return codec->read(static_cast<T*>(o)->*member, j);
                            },
                            [member, codec](const void* o, WriteContext&) {
                              return codec->write(static_cast<const T*>(o)->*member);
                            }});
    return *this;
  }

  TypeBuilder& handler(std::string name, void (T::*fn)()) {
    info_.handlers.push_back({std::move(name), [fn](Component& c, const MessageArg&) -> Result<> {
                                (static_cast<T&>(c).*fn)();
                                return {};
                              }});
    return *this;
  }

  TypeBuilder& handler(std::string name, void (T::*fn)(std::string)) {
    info_.handlers.push_back({std::move(name), [fn](Component& c, const MessageArg& a) -> Result<> {
                                std::string text;
                                if (auto* s = std::get_if<std::string>(&a)) text = *s;
                                if (auto* i = std::get_if<int>(&a)) text = std::to_string(*i);
                                (static_cast<T&>(c).*fn)(std::move(text));
                                return {};
                              }});
    return *this;
  }

  TypeBuilder& handler(std::string name, void (T::*fn)(int)) {
    info_.handlers.push_back({std::move(name), [fn](Component& c, const MessageArg& a) -> Result<> {
                                int v = 0;
                                if (auto* i = std::get_if<int>(&a)) v = *i;
                                if (auto* s = std::get_if<std::string>(&a)) {
                                  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
                                  if (ec != std::errc() || p != s->data() + s->size())
                                    return Error{"argument \"" + *s + "\" is not an integer"};
                                }
                                (static_cast<T&>(c).*fn)(v);
                                return {};
                              }});
    return *this;
  }

 private:
  // Reads into a copy, so a value that fails `check` leaves the field as it was.
  template <class M, class Check>
  TypeBuilder& checked(std::string name, M T::*member, Check check) {
    info_.fields.push_back({std::move(name),
                            [member, check](void* o, const Json& j, ReadContext& ctx) {
                              M& field = static_cast<T*>(o)->*member;
                              M v = field;
                              if (auto e = Codec<M>::read(v, j, ctx); !e) return e;
                              if (auto e = check(v); !e) return Result<>(Error{e.error() + ", got " + describe(j)});
                              field = std::move(v);
                              return Result<>();
                            },
                            [member](const void* o, WriteContext& ctx) {
                              return Codec<M>::write(static_cast<const T*>(o)->*member, ctx);
                            }});
    return *this;
  }

  TypeInfo& info_;
};

class Registry : public MessageDispatcher {
 public:
  explicit Registry(Log& log) : log_(log) {}

  template <class T>
  TypeBuilder<T> component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = add(std::move(name), typeid(T));
    info.is_component = true;
    info.factory = [] { return std::unique_ptr<Component>(new T()); };
    info.to_owner = [](Component& c) -> void* { return static_cast<T*>(&c); };
    return TypeBuilder<T>(info);
  }

  template <class R>
  TypeBuilder<R> record(std::string name) {
    TypeInfo& info = add(std::move(name), typeid(R));
    info.blank = [] { return std::shared_ptr<void>(std::make_shared<R>()); };
    return TypeBuilder<R>(info);
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  /// The registered type of a live component (its most derived type), or nullptr.
  const TypeInfo* of(const Component& c) const { return find(typeid(c)); }
  /// The first component of `o` whose registered type is `t`, or nullptr.
  Component* component_of(const GameObject& o, const TypeInfo* t) const;

  /// Reads `fields` ({"name": value}) into a component; every error is appended.
  void read_fields(Component& c, const TypeInfo& t, const Json& fields, ReadContext& ctx,
                   std::vector<std::string>& errors) const;
  Json write_fields(const Component& c, const TypeInfo& t) const;

  [[nodiscard]] bool dispatch(Component& c, std::string_view name, const MessageArg& arg) override;

  std::vector<std::string> names() const;

 private:
  TypeInfo& add(std::string name, std::type_index type);
  Log& log_;
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

}  // namespace eng
