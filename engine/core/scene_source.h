// SceneSource: where scenes come from. Core knows scenes only by name and build index; the
// content module implements this over the JSON scene files.
// prepare() may run on the loader's worker thread and must not touch the World; build() runs on
// the main thread and creates the scene's objects inside a World build scope.
#pragma once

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
  /// Reads and checks the scene; nullptr with `error` set on failure.
  virtual std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) = 0;
  /// Creates the scene's root objects (appending them to `roots`); false with `error` set on failure.
  virtual bool build(PreparedScene& scene, World& world, std::vector<GameObject*>& roots,
                     std::string& error) = 0;
};

}  // namespace eng
