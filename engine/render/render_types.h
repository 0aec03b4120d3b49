// The render module's content types, registered once by the runtime.
#pragma once

namespace eng {

class Registry;

/// Registers Material (record), Animator, ParticleEffect, MeshRenderer, SkinnedMeshRenderer,
/// ProceduralPose and Camera.
void register_render_types(Registry& registry);

}  // namespace eng
