// ObjectBuilder: turns the object trees of content documents into scene objects. Used by
// Content for scenes and templates, both to check a file (in a scratch world) and to build it.
// All objects are created first, inside the world's build scope; the fields are read afterwards,
// in file order, so references can name any object of their file. Every fault is collected as
// "file: object \"path\": component \"T\": field \"f\": what".
// An instance's "params" ({"left": "+3"}) set fields or inputs of its root's components by name:
// each goes to the one root component that has it, and is read after the template's own fields
// (before the instance's overrides). Fields read here resolve relative references from the object
// holding the component, and layer names from the content's project settings.
// Limits of one build (a scene, or one template instance), far above the shipped content (the
// levels scene, the largest, makes about 4000 objects; the rack template 547): past them the build
// stops with an error instead of exhausting memory or the stack. A build also stops where the
// world would hold more than World::max_objects (many instances of a heavy template).
#pragma once

#include "engine/content/content.h"
#include "engine/core/world.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class ObjectBuilder {
 public:
  static constexpr int max_objects = int(World::max_objects);  ///< objects one build may create
  static constexpr int max_template_depth = 32;  ///< templates nested in templates
  static constexpr int max_depth = 128;          ///< object nesting, templates included

  ObjectBuilder(Content& content, World& world) : content_(content), world_(world) {}

  /// Builds the objects of an array (a scene's "objects") at the root.
  void build_roots(const Content::DocPtr& doc, const Json& objects, std::vector<GameObject*>& roots);
  /// Builds one template instance under `parent`.
  GameObject* build_template(std::string_view path, GameObject* parent);
  /// Builds the object of a parsed template file (one that need not lie in the content).
  GameObject* build_document(const Content::DocPtr& doc, GameObject* parent);
  /// Reads every collected field. Call once, after the last build_*.
  void finish();

  std::vector<std::string>& errors() { return errors_; }
  /// Objects created by the builds so far.
  int made() const { return made_; }
  /// The templates that fields of the built objects name (pools, spawners), in reading order.
  const std::vector<Content::TemplateUse>& template_uses() const { return uses_; }

 private:
  struct Scope {
    Content::DocPtr doc;
    std::unordered_map<std::string, GameObject*> paths;  // path from the file's top
  };
  struct Pending {
    Component* component;
    const TypeInfo* type;
    const Json* fields;
    Scope* scope;
    std::string holder;  // path of the component's object from the file's top
    std::string where;   // file: object "path": component "T"
  };

  GameObject* build_object(const Json& desc, GameObject* parent, Scope& scope, const std::string& path);
  GameObject* build_instance(const Json& desc, GameObject* parent, Scope& scope, const std::string& path);
  GameObject* expand(std::string_view template_path, GameObject* parent, const std::string& where);
  void apply_object_keys(const Json& desc, GameObject& o, const std::string& where, bool instance);
  void add_components(const Json& list, GameObject& o, Scope& scope, const std::string& path,
                      const std::string& where);
  void add_params(const Json& params, GameObject& root, Scope& scope, const std::string& path,
                  const std::string& where);
  [[nodiscard]] static bool resolve(const Scope& scope, std::string_view path, GameObject*& out);
  void error(const std::string& where, const std::string& what) { errors_.push_back(where + ": " + what); }

  Content& content_;
  World& world_;
  std::deque<Scope> scopes_;
  std::vector<Pending> pending_;
  std::deque<Json> owned_;  // field objects made by the build (an instance's params), kept until finish
  std::vector<std::string> stack_;  // templates being expanded, for cycles
  std::vector<std::string> errors_;
  std::vector<Content::TemplateUse> uses_;
  int depth_ = 0;
  int made_ = 0;  // objects created by this build
  bool full_ = false;  // max_objects reached: nothing more is built
};

}  // namespace eng
