#include "tools/crewgun_level/content_schema.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include <memory>

namespace crewgun::level_tool {

namespace {

using eng::Json;
using Read = std::function<eng::Result<>(const Json&)>;  // the schema is learnt from its errors

constexpr const char* probe_key = "\x01probe";
constexpr const char* probe_text = "\x01text";

template <class C>
void point_at_layers(C& ctx, const eng::Layers* layers) {
  if constexpr (requires { ctx.layers; }) ctx.layers = layers;
}
template <class C>
void hold_at(C& ctx, std::string_view holder) {
  if constexpr (requires { ctx.holder; }) ctx.holder = holder;
}

Json ref_form(const char* key) {
  return {{"type", "object"},
          {"properties", {{key, {{"type", "string"}}}}},
          {"required", Json::array({key})},
          {"additionalProperties", false}};
}

// Names the error of an enumeration offers: "expected one of a, b, got ...".
std::vector<std::string> offered_names(const std::string& error) {
  std::vector<std::string> out;
  const std::string head = "expected one of ";
  const auto at = error.find(head);
  if (at == std::string::npos) return out;
  const auto end = error.find(", got ", at);
  std::string list = error.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
  for (std::size_t pos = 0; pos <= list.size();) {
    const auto cut = list.find(", ", pos);
    out.push_back(list.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos));
    if (cut == std::string::npos) break;
    pos = cut + 2;
  }
  return out;
}

// Keys of the reference forms an error offers: {"KEY": "path"}.
std::vector<std::string> path_keys(const std::string& error) {
  std::vector<std::string> out;
  const std::string tail = "\": \"path\"}";
  for (std::size_t at = error.find(tail); at != std::string::npos; at = error.find(tail, at + 1)) {
    const auto open = error.rfind("{\"", at);
    if (open != std::string::npos) out.push_back(error.substr(open + 2, at - open - 2));
  }
  return out;
}

// The record type a record field's reader names for an unknown key: "... of NAME".
std::string record_named(const std::string& error) {
  const auto at = error.rfind(" of ");
  return at == std::string::npos ? std::string() : error.substr(at + 4);
}

class Prober {
 public:
  Prober(eng::Content& content, const eng::Registry& registry) : content_(content), registry_(registry) {
    world_ = std::make_unique<eng::World>(quiet_);
    world_->layers() = content.layers();
    world_->begin_build();  // never ended: no hook of a probe object runs
    // A reference target that carries one of every component, so a typed reference finds its type.
    target_ = &world_->create_object("probe");
    for (const std::string& n : registry.names())
      if (const eng::TypeInfo* t = registry.find(n); t && t->is_component && t->factory) target_->attach(t->factory());
    for (const std::string& n : content.layers().names)
      if (!n.empty()) layer_names_.push_back(n);
  }

  eng::ReadContext context() {
    eng::ReadContext ctx = content_.read_context([this](std::string_view, eng::GameObject*& out) {
      out = target_;
      return true;
    });
    ctx.template_exists = [](std::string_view) { return true; };
    ctx.asset_exists = [](std::string_view) { return true; };
    point_at_layers(ctx, &content_.layers());
    hold_at(ctx, "probe");
    return ctx;
  }

  /// Schema of one field of a component type.
  Json component_field(const eng::TypeInfo& t, const eng::FieldInfo& f) {
    eng::GameObject& holder = world_->create_object("holder", target_);
    std::unique_ptr<eng::Component> made = t.factory();
    eng::Component& c = *made;
    holder.attach(std::move(made));
    void* owner = t.to_owner(c);
    eng::WriteContext w{registry_};
    Json initial = f.write ? f.write(owner, w) : Json();
    return describe(
        [&](const Json& j) {
          eng::ReadContext ctx = context();
          return f.read(owner, j, ctx);
        },
        initial, 0);
  }

  /// Schema of one field of a record type.
  Json record_field(const eng::TypeInfo& t, const eng::FieldInfo& f) {
    std::shared_ptr<void> blank = t.blank ? t.blank() : nullptr;
    if (!blank) return true;
    eng::WriteContext w{registry_};
    Json initial = f.write ? f.write(blank.get(), w) : Json();
    return describe(
        [&](const Json& j) {
          eng::ReadContext ctx = context();
          return f.read(blank.get(), j, ctx);
        },
        initial, 0);
  }

 private:
  static bool ok(const Read& read, const Json& j) { return bool(read(j)); }

  // Bounds of the numbers `read` takes, from an accepted `seed`: bisected, then rounded where
  // the round value is taken too.
  template <class Wrap>
  void bounds(const Read& read, double seed, double limit, bool integer, Json& out, Wrap wrap) {
    for (int dir : {1, -1}) {
      const double far = dir * limit;
      if (ok(read, wrap(far))) continue;
      double in = seed, outside = far;
      for (int k = 0; k < (integer ? 64 : 200) && std::abs(outside - in) > (integer ? 1.0 : 0.0); ++k) {
        double mid = integer ? std::floor((in + outside) / 2.0) : (in + outside) / 2.0;
        if (mid == in || mid == outside) break;
        (ok(read, wrap(mid)) ? in : outside) = mid;
      }
      if (!integer && ok(read, wrap(std::round(in)))) in = std::round(in);
      out[dir > 0 ? "maximum" : "minimum"] = integer ? Json(std::int64_t(in)) : Json(in);
    }
  }

  Json numbers(const Read& read, const Json& initial, int n) {
    // n == 0: a single number; else an array of n numbers.
    auto wrap = [n](double v) {
      if (n == 0) return Json(v);
      Json a = Json::array();
      a.push_back(v);
      for (int i = 1; i < n; ++i) a.push_back(0.0);
      return a;
    };
    auto wrap_int = [](double v) { return Json(std::int64_t(v)); };
    const bool fractions = ok(read, wrap(0.5)) || ok(read, wrap(1.5));
    Json s = {{"type", fractions || n > 0 ? "number" : "integer"}};
    double seed = 0;
    bool seeded = false;
    std::vector<double> seeds;
    if (n == 0 && initial.is_number()) seeds.push_back(initial.get<double>());
    if (n > 0 && initial.is_array() && !initial.empty() && initial[0].is_number()) seeds.push_back(initial[0].get<double>());
    for (double v : {0.0, 1.0, 2.0, -1.0}) seeds.push_back(v);
    for (double v : seeds)
      if (n == 0 && !fractions ? ok(read, wrap_int(v)) : ok(read, wrap(v))) {
        seed = v;
        seeded = true;
        break;
      }
    if (!seeded) return s;
    if (n == 0 && !fractions) bounds(read, seed, double(std::numeric_limits<int>::max()), true, s, wrap_int);
    else bounds(read, seed, 1e30, false, s, wrap);
    if (n > 0) s = {{"type", "array"}, {"items", s}, {"minItems", n}, {"maxItems", n}};
    return s;
  }

  Json strings(const Read& read, const Json& initial) {
    const auto probed = read(Json(probe_text));
    if (probed) return {{"type", "string"}};
    const std::string& fault = probed.error();
    std::vector<std::string> tried = offered_names(fault);
    for (auto& n : layer_names_) tried.push_back(n);
    if (initial.is_string()) tried.push_back(initial.get<std::string>());
    Json names = Json::array();
    for (auto& n : tried)
      if (ok(read, Json(n)) && std::find(names.begin(), names.end(), Json(n)) == names.end()) names.push_back(n);
    // Texts of a form of their own ("+3"): any text, since the form cannot be told by trying.
    for (const char* form : {"+1", "-1", "1", "x1", "a"})
      if (ok(read, Json(form))) return {{"type", "string"}};
    if (names.empty()) return nullptr;
    return {{"enum", names}};
  }

  Json describe(const Read& read, const Json& initial, int depth) {
    Json forms = Json::array();
    if (ok(read, Json(nullptr))) forms.push_back({{"type", "null"}});
    if (ok(read, Json(true))) forms.push_back({{"type", "boolean"}});
    if (ok(read, Json(0)) || ok(read, Json(1)) || ok(read, Json(0.5)) ||
        (initial.is_number() && ok(read, initial)))
      forms.push_back(numbers(read, initial, 0));
    if (Json s = strings(read, initial); !s.is_null()) forms.push_back(s);
    bool vector = false;
    for (int n : {2, 3, 4})
      if (!ok(read, Json::array()) && ok(read, Json(std::vector<double>(std::size_t(n), 0.0)))) {
        forms.push_back(numbers(read, initial, n));
        vector = true;
      }
    if (!vector && ok(read, Json::array()) && depth < 4) {
      const Json item0 = initial.is_array() && !initial.empty() ? initial[0] : Json();
      Json items = describe([&](const Json& j) { return read(Json::array({j})); }, item0, depth + 1);
      forms.push_back({{"type", "array"}, {"items", items}});
    }
    // References by path: {"ref": ...}, {"template": ...}, {"asset": ...} and any other key a
    // reader names in its error ("expected {\"record\": \"path\"} or null").
    std::vector<std::string> keys = {"ref", "template", "asset", "record"};
    for (const std::string& k : path_keys(read(Json{{probe_key, 0}}).error()))
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    for (const std::string& k : keys)
      if (ok(read, Json{{k, "probe"}})) forms.push_back(ref_form(k.c_str()));
    if (ok(read, Json::object())) {
      const std::string name = record_named(read(Json{{probe_key, 0}}).error());
      const eng::TypeInfo* t = registry_.find(name);
      if (t && !t->is_component) forms.push_back({{"$ref", "#/$defs/record." + name}});
      else forms.push_back({{"type", "object"}});
    }
    if (forms.empty()) return true;  // nothing tried was taken: allow anything
    if (forms.size() == 1) return forms[0];
    return {{"anyOf", forms}};
  }

  eng::Content& content_;
  const eng::Registry& registry_;
  eng::Log quiet_{false};
  std::unique_ptr<eng::World> world_;
  eng::GameObject* target_ = nullptr;
  std::vector<std::string> layer_names_;
};

Json vec3(float bound) {
  Json n = {{"type", "number"}};
  if (bound > 0) {
    n["minimum"] = -double(bound);
    n["maximum"] = double(bound);
  }
  return {{"type", "array"}, {"items", n}, {"minItems", 3}, {"maxItems", 3}};
}

Json object_keys(const Json& layer, const Json& tag) {
  return {{"name", {{"type", "string"}}},
          {"tag", tag},
          {"layer", layer},
          {"active", {{"type", "boolean"}}},
          {"position", vec3(eng::WorldLimits::position)},
          {"rotation", vec3(0)},
          {"scale", vec3(eng::WorldLimits::extent)},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}}};
}

}  // namespace

Json content_schema(eng::Content& content) {
  const eng::Registry& reg = content.registry();
  Prober prober(content, reg);
  Json defs = Json::object();

  Json layer_names = Json::array();
  for (const std::string& n : content.layers().names)
    if (!n.empty()) layer_names.push_back(n);
  const Json layer = {{"anyOf", Json::array({Json{{"type", "integer"}, {"minimum", 0}, {"maximum", eng::Layers::count - 1}},
                                             Json{{"enum", layer_names}}})}};
  Json tag_names = Json::array({""});  // untagged
  for (const std::string& n : content.tags().names)
    if (!n.empty()) tag_names.push_back(n);
  const Json tag = {{"enum", tag_names}};

  // Objects: plain ones with children, template instances with overrides.
  Json plain = {{"type", "object"}, {"required", Json::array({"name"})}, {"additionalProperties", false}};
  plain["properties"] = object_keys(layer, tag);
  plain["properties"]["children"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}};
  Json instance = {{"type", "object"}, {"required", Json::array({"template"})}, {"additionalProperties", false}};
  instance["properties"] = object_keys(layer, tag);
  instance["properties"]["template"] = {{"type", "string"}};
  instance["properties"]["path"] = {{"type", "string"}};
  instance["properties"]["overrides"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/override"}}}};
  // Fields of the template root's components by name; which ones depends on the template.
  instance["properties"]["params"] = {{"type", "object"}};
  Json override = {{"type", "object"}, {"additionalProperties", false}};
  override["properties"] = object_keys(layer, tag);
  override["properties"]["path"] = {{"type", "string"}};
  override["properties"]["template"] = {{"type", "string"}};
  override["properties"]["overrides"] = true;
  override["properties"]["params"] = true;
  override["properties"]["children"] = true;
  override["properties"]["components"] = {{"$ref", "#/$defs/component_fields"}};
  defs["object"] = {{"anyOf", Json::array({Json{{"$ref", "#/$defs/plain_object"}}, Json{{"$ref", "#/$defs/instance"}}})}};
  defs["plain_object"] = plain;
  defs["instance"] = instance;
  defs["override"] = override;

  Json components = Json::array();
  Json by_type = {{"type", "object"}, {"properties", Json::object()}, {"additionalProperties", false}};
  Json record_files = Json::array();
  for (const std::string& name : reg.names()) {
    const eng::TypeInfo* t = reg.find(name);
    if (!t) continue;
    Json fields = {{"type", "object"}, {"properties", Json::object()}, {"additionalProperties", false}};
    for (const eng::FieldInfo& f : t->fields)
      fields["properties"][f.name] = t->is_component ? prober.component_field(*t, f) : prober.record_field(*t, f);
    if (t->is_component) {
      defs["fields." + name] = fields;
      defs["component." + name] = {{"type", "object"},
                                   {"required", Json::array({"type"})},
                                   {"properties",
                                    {{"type", {{"const", name}}},
                                     {"enabled", {{"type", "boolean"}}},
                                     {"fields", {{"$ref", "#/$defs/fields." + name}}}}},
                                   {"additionalProperties", false}};
      components.push_back({{"$ref", "#/$defs/component." + name}});
      by_type["properties"][name] = {{"$ref", "#/$defs/fields." + name}};
    } else {
      defs["record." + name] = fields;
      record_files.push_back({{"type", "object"},
                              {"required", Json::array({"type"})},
                              {"properties",
                               {{"type", {{"const", name}}}, {"fields", {{"$ref", "#/$defs/record." + name}}}}}});
    }
  }
  defs["component"] = {{"anyOf", components}};
  defs["component_fields"] = by_type;
  defs["record_file"] = {{"anyOf", record_files}};
  defs["scene"] = {{"type", "object"},
                   {"required", Json::array({"objects"})},
                   {"properties", {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}}};
  defs["project"] = {
      {"type", "object"},
      {"required", Json::array({"scenes"})},
      {"properties",
       {{"scenes", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"layers",
         {{"type", "object"},
          {"patternProperties", {{"^([0-9]|[12][0-9]|3[01])$", {{"type", "string"}}}}},
          {"additionalProperties", false}}},
        {"tags",
         {{"type", "object"},
          {"patternProperties", {{"^([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$", {{"type", "string"}}}}},
          {"additionalProperties", false}}}}}};

  Json schema = Json::object();
  schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  schema["$id"] = "crewgun-content.schema.json";
  schema["title"] = "crewgun content";
  schema["description"] =
      "Scenes (content/scenes), templates and levels (content/resources), records ({\"type\", \"fields\"}) and "
      "project.json. Made by `crewgun-level schema` from the component registry; do not edit by hand.";
  schema["anyOf"] = Json::array({Json{{"$ref", "#/$defs/scene"}}, Json{{"$ref", "#/$defs/object"}},
                                 Json{{"$ref", "#/$defs/record_file"}}, Json{{"$ref", "#/$defs/project"}}});
  schema["$defs"] = std::move(defs);
  return schema;
}

}  // namespace crewgun::level_tool
