// SceneSource: where scenes come from. Core knows scenes only by name and build index; the
// content module implements this over the JSON scene files.
// prepare() may run on the loader's worker thread and must not touch the World; build() runs on
// the main thread and creates the scene's objects inside a World build scope.
#pragma once

#include "engine/core/result.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class World;
class GameObject;

struct PreparedScene {
  virtual ~PreparedScene() = default;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  /// Scene names by build index.
  virtual const std::vector<std::string>& build_order() const = 0;
  /// Reads and checks the scene; an error says why it cannot be loaded.
  virtual Result<std::unique_ptr<PreparedScene>> prepare(const std::string& name) = 0;
  /// Creates the scene's root objects (appending them to `roots`); an error lists what went wrong
  /// (the objects that could be made are made).
  virtual Result<> build(PreparedScene& scene, World& world, std::vector<GameObject*>& roots) = 0;
};

}  // namespace eng
