// Field codecs: how each kind of reflected field reads from and writes to JSON.
//   int, float, double, bool, std::string          JSON number / boolean / string
//   glm::vec2, vec3, vec4                           [x, y(, z(, w))]
//   enumerations                                    their name, from the table given at registration
//   ObjectRef, Ref<T>                               {"ref": "path/in/this/file"}, {"ref": "./child"},
//                                                   {"ref": "../sibling"} or null
//   TemplateRef                                     {"template": "path"} or null
//   AssetRef                                        {"asset": "path"} or null
//   std::vector<X>                                  [X, ...]
//   a registered record type                        {"field": value, ...}
//   an int registered as a layer mask               a number (bit i = layer i) or ["Default", "name"]
//   an int registered as one layer                  0-31 or a layer name
// Layer names are those of content/project.json's "layers". A reference path starting with "./"
// or "../" (or "." or ".." alone) is relative to the object holding the component; any other is
// from the file's top. A relative path that climbs above the file's top is refused.
// Readers return a Result<>: on failure, what is wrong (the caller adds file, object path and
// field). A failed read leaves the field as it was.
// World range: positions, scales and collider sizes are bounded (WorldLimits) far inside float
// range, so that the sums and products the transforms and the physics make of them stay finite.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/layers.h"
#include "engine/core/result.h"
#include "engine/core/text_clip.h"
#include "engine/core/world.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;
class Registry;

struct ReadContext {
  const Registry& registry;
  /// Object at `path` in the file being read (or the world); false when there is none.
  std::function<bool(std::string_view path, GameObject*& out)> resolve;
  /// Whether a template / asset path names an existing file.
  std::function<bool(std::string_view path)> template_exists;
  std::function<bool(std::string_view path)> asset_exists;
  /// Name of the top-level field being read (set by the registry), for callers that note refs.
  std::string_view field = {};
  /// The layer names layer fields read (none: the built-in defaults).
  const Layers* layers = nullptr;
  /// Path, from the file's top, of the object holding the component: relative references start
  /// there.
  std::string_view holder = {};
};

/// The bounds of the world content may place things in: beyond any level a designer makes, and
/// far from float overflow even when positions, sizes and nested scales combine.
struct WorldLimits {
  static constexpr float position = 1e5f;  ///< largest |coordinate| of a position or centre, in units
  static constexpr float extent = 1e4f;    ///< largest |component| of a scale, size, radius or height
};

/// What a float or vector field measures in the world; the registry checks it on reading.
enum class WorldMeasure {
  position,  ///< a point: WorldLimits::position
  extent,    ///< a scale or a length: WorldLimits::extent
};

/// Whether every component of `v` (n of them) is within the measure's bound; the error says what
/// is wrong (the caller adds the value read).
inline Result<> check_world_range(WorldMeasure m, const float* v, int n) {
  const bool point = m == WorldMeasure::position;
  const float bound = point ? WorldLimits::position : WorldLimits::extent;
  for (int i = 0; i < n; ++i)
    if (!(std::abs(v[i]) <= bound))
      return Error{std::string(point ? "outside the world: each coordinate must be within +-"
                                     : "too large: each component must be within +-") +
                   std::to_string(static_cast<long>(bound))};
  return {};
}
inline Result<> check_world_range(WorldMeasure m, const float& v) { return check_world_range(m, &v, 1); }
template <int N, class V>
Result<> check_world_range(WorldMeasure m, const V& v) {
  float c[N];
  for (int i = 0; i < N; ++i) c[i] = v[i];
  return check_world_range(m, c, N);
}
inline Result<> check_world_range(WorldMeasure m, const glm::vec2& v) { return check_world_range<2>(m, v); }
inline Result<> check_world_range(WorldMeasure m, const glm::vec3& v) { return check_world_range<3>(m, v); }

/// Bounds of an integer field (pool sizes, counts), both included.
struct IntRange {
  int min = 0;
  int max = 0;
};
inline Result<> check_int_range(const IntRange& r, int v) {
  if (v >= r.min && v <= r.max) return {};
  return Error{"out of range: expected " + std::to_string(r.min) + " to " + std::to_string(r.max)};
}

struct WriteContext {
  const Registry& registry;
};

std::string describe(const Json& j);

/// Reads or writes a value of a registered record type; defined in registry.cpp.
Result<> read_record(std::type_index type, void* record, const Json& j, ReadContext& ctx);
Json write_record(std::type_index type, const void* record, WriteContext& ctx);

template <class M, class = void>
struct Codec {
  // Any other class type is taken for a registered record type.
  static_assert(std::is_class_v<M>, "no codec for this field type");
  static Result<> read(M& v, const Json& j, ReadContext& ctx) { return read_record(typeid(M), &v, j, ctx); }
  static Json write(const M& v, WriteContext& ctx) { return write_record(typeid(M), &v, ctx); }
};

template <>
struct Codec<int> {
  static Result<> read(int& v, const Json& j, ReadContext&) {
    if (j.is_number_integer()) {
      const auto i = j.get<std::int64_t>();
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
        return Error{"integer out of range: " + describe(j)};
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return Error{"integer out of range: " + describe(j)};
      v = int(i);
      return {};
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
        v = int(d);
        return {};
      }
    }
    return Error{"expected an integer, got " + describe(j)};
  }
  static Json write(const int& v, WriteContext&) { return v; }
};

/// A JSON number that fits a float (finite, within range); converting one that does not is
/// undefined behaviour.
[[nodiscard]] inline bool fits_float(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
  out = float(d);
  return true;
}

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static Result<> read(F& v, const Json& j, ReadContext&) {
    if (!j.is_number()) return Error{"expected a number, got " + describe(j)};
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<F>::max()))
      return Error{"number out of range: " + describe(j)};
    v = F(d);
    return {};
  }
  static Json write(const F& v, WriteContext&) { return v; }
};

template <>
struct Codec<bool> {
  static Result<> read(bool& v, const Json& j, ReadContext&) {
    if (!j.is_boolean()) return Error{"expected true or false, got " + describe(j)};
    v = j.get<bool>();
    return {};
  }
  static Json write(const bool& v, WriteContext&) { return v; }
};

template <>
struct Codec<std::string> {
  static Result<> read(std::string& v, const Json& j, ReadContext&) {
    if (!j.is_string()) return Error{"expected a text, got " + describe(j)};
    v = j.get<std::string>();
    return {};
  }
  static Json write(const std::string& v, WriteContext&) { return v; }
};

template <int N>
struct VecCodec {
  template <class V>
  static Result<> read(V& v, const Json& j, ReadContext&) {
    if (!j.is_array() || j.size() != std::size_t(N))
      return Error{"expected an array of " + std::to_string(N) + " numbers, got " + describe(j)};
    V tmp{};
    for (int i = 0; i < N; ++i)
      if (!fits_float(j[std::size_t(i)], tmp[i]))
        return Error{"expected an array of " + std::to_string(N) + " numbers, got " + describe(j)};
    v = tmp;
    return {};
  }
  template <class V>
  static Json write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <> struct Codec<glm::vec2> : VecCodec<2> {};
template <> struct Codec<glm::vec3> : VecCodec<3> {};
template <> struct Codec<glm::vec4> : VecCodec<4> {};

/// Path of an object for writing references: its path in the world.
inline Json ref_path(const GameObject* o) { return o ? Json(o->path()) : Json(nullptr); }

/// Whether a reference path is relative to its holder: "." or "..", or starting "./" or "../".
[[nodiscard]] inline bool is_relative_ref(std::string_view path) {
  return path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
}

/// The path from the file's top that `rel` names from the object at `holder` ("a/b" with "../c"
/// gives "a/c"); false when it climbs above the file's top. "." segments stay, ".." drops one.
[[nodiscard]] inline bool join_relative(std::string_view holder, std::string_view rel, std::string& out) {
  out.assign(holder);
  while (!rel.empty()) {
    const std::size_t cut = rel.find('/');
    const std::string_view part = rel.substr(0, cut);
    rel = cut == std::string_view::npos ? std::string_view() : rel.substr(cut + 1);
    if (part == ".") continue;
    if (part == "..") {
      if (out.empty()) return false;
      const std::size_t up = out.rfind('/');
      out.erase(up == std::string::npos ? 0 : up);
    } else {
      if (!out.empty()) out += '/';
      out.append(part);
    }
  }
  return true;
}

inline Result<> read_ref_path(const Json& j, ReadContext& ctx, GameObject*& target, bool& is_null) {
  is_null = j.is_null();
  target = nullptr;
  if (is_null) return {};
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
    return Error{"expected {\"ref\": \"path\"} or null, got " + describe(j)};
  const std::string& written = j["ref"].get_ref<const std::string&>();
  std::string path = written;
  if (is_relative_ref(written)) {
    if (!join_relative(ctx.holder, written, path))
      return Error{"reference \"" + clip_text(written) + "\" leaves the file (it is relative to \"" +
                   clip_text(ctx.holder) + "\")"};
    if (path.empty()) return Error{"dangling reference: \"" + clip_text(written) + "\" names the file's top, not an object"};
  }
  if (!ctx.resolve || !ctx.resolve(path, target)) {
    std::string e = "dangling reference: no object \"" + clip_text(written) + "\"";
    if (path != written) e += " (\"" + clip_text(path) + "\")";
    return Error{e};
  }
  return {};
}

template <>
struct Codec<ObjectRef> {
  static Result<> read(ObjectRef& v, const Json& j, ReadContext& ctx) {
    GameObject* target;
    bool is_null;
    if (auto e = read_ref_path(j, ctx, target, is_null); !e) return e;
    v = ObjectRef(target);
    return {};
  }
  static Json write(const ObjectRef& v, WriteContext&) { return ref_path(v.get()); }
};

template <class T>
struct Codec<Ref<T>> {
  static Result<> read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    GameObject* target;
    bool is_null;
    if (auto e = read_ref_path(j, ctx, target, is_null); !e) return e;
    if (is_null) {
      v = Ref<T>();
      return {};
    }
    T* c = target ? target->get<T>() : nullptr;
    if (!c) return Error{"dangling reference: \"" + clip_text(j["ref"].get<std::string>()) + "\" has no component of the field's type"};
    v = Ref<T>(c);
    return {};
  }
  static Json write(const Ref<T>& v, WriteContext&) {
    T* c = v.get();
    return ref_path(c ? &c->object() : nullptr);
  }
};

template <class R>
inline Result<> read_path_ref(R& v, const Json& j, const char* key,
                                 const std::function<bool(std::string_view)>& exists) {
  if (j.is_null()) {
    v = R{};
    return {};
  }
  if (!j.is_object() || j.size() != 1 || !j.contains(key) || !j[key].is_string())
    return Error{std::string("expected {\"") + key + "\": \"path\"} or null, got " + describe(j)};
  std::string path = j[key].get<std::string>();
  if (exists && !exists(path)) return Error{std::string("dangling reference: no ") + key + " \"" + clip_text(path) + "\""};
  v = R{std::move(path)};
  return {};
}

template <>
struct Codec<TemplateRef> {
  static Result<> read(TemplateRef& v, const Json& j, ReadContext& ctx) {
    return read_path_ref(v, j, "template", ctx.template_exists);
  }
  static Json write(const TemplateRef& v, WriteContext&) {
    return v ? Json{{"template", v.path}} : Json(nullptr);
  }
};

template <>
struct Codec<AssetRef> {
  static Result<> read(AssetRef& v, const Json& j, ReadContext& ctx) {
    return read_path_ref(v, j, "asset", ctx.asset_exists);
  }
  static Json write(const AssetRef& v, WriteContext&) { return v ? Json{{"asset", v.path}} : Json(nullptr); }
};

template <class X>
struct Codec<std::vector<X>> {
  static Result<> read(std::vector<X>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) return Error{"expected an array, got " + describe(j)};
    std::vector<X> tmp(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      X item{};
      if (auto e = Codec<X>::read(item, j[i], ctx); !e) return Error{"item " + std::to_string(i) + ": " + e.error()};
      tmp[i] = std::move(item);
    }
    v = std::move(tmp);
    return {};
  }
  static Json write(const std::vector<X>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(Codec<X>::write(x, ctx));
    return a;
  }
};

/// How an integer field names layers.
enum class LayerField {
  mask,  ///< bit i = layer i: a number, or a list of layer names
  one,   ///< one layer index: 0-31, or a layer name
};

/// Reads a layer field into `v` (left as it was on failure).
inline Result<> read_layer_field(LayerField kind, int& v, const Json& j, ReadContext& ctx) {
  static const Layers defaults{};
  const Layers& layers = ctx.layers ? *ctx.layers : defaults;
  auto known = [&] {
    std::string all;
    for (const auto& n : layers.names)
      if (!n.empty()) all += (all.empty() ? "\"" : ", \"") + n + "\"";
    return " (the layers are " + all + ")";
  };
  if (kind == LayerField::one) {
    if (j.is_number_integer() && j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() < Layers::count &&
        !(j.is_number_unsigned() && j.get<std::uint64_t>() >= std::uint64_t(Layers::count))) {
      v = int(j.get<std::int64_t>());
      return {};
    }
    if (j.is_string()) {
      const int i = layers.index(j.get<std::string>());
      if (i < 0) return Error{"unknown layer " + describe(j) + known()};
      v = i;
      return {};
    }
    return Error{"expected 0-31 or a layer name, got " + describe(j)};
  }
  if (j.is_array()) {
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < j.size(); ++k) {
      if (!j[k].is_string()) return Error{"item " + std::to_string(k) + ": expected a layer name, got " + describe(j[k])};
      const int i = layers.index(j[k].get<std::string>());
      if (i < 0) return Error{"item " + std::to_string(k) + ": unknown layer " + describe(j[k]) + known()};
      mask |= 1u << i;
    }
    v = static_cast<int>(mask);  // bit 31 makes it negative, as a number would
    return {};
  }
  if (auto e = Codec<int>::read(v, j, ctx); !e)
    return Error{"expected a layer mask (a number or a list of layer names), got " + describe(j)};
  return {};
}

/// Enumerations read and write by name.
template <class E>
struct EnumCodec {
  std::vector<std::pair<std::string, E>> names;
  Result<> read(E& v, const Json& j) const {
    if (j.is_string())
      for (auto& [n, e] : names)
        if (n == j.get<std::string>()) {
          v = e;
          return {};
        }
    std::string all;
    for (auto& [n, e] : names) all += (all.empty() ? "" : ", ") + n;
    return Error{"expected one of " + all + ", got " + describe(j)};
  }
  Json write(const E& v) const {
    for (auto& [n, e] : names)
      if (e == v) return n;
    return int(v);
  }
};

}  // namespace eng
