// Action: the ad layer's argument-less callback — the success action of an ad request, the
// action of a timed event. It sits at the bottom of the ad layer so the tools' timed events
// (bridge/qor_tools.h) and the manager's vocabulary (ads/qor_type.h) share one type.
// Depends on nothing but the standard library.
#pragma once

#include <functional>

namespace crewgun {

/// An argument-less callback; may be empty (then nothing runs).
using Action = std::function<void()>;

}  // namespace crewgun
