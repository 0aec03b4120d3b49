// The render module's content types, registered once by the runtime.
#pragma once

namespace eng {

class Registry;

/// Registers Material (record), Animator, ParticleEffect, MeshRenderer and SkinnedMeshRenderer.
void register_render_types(Registry& registry);

}  // namespace eng
