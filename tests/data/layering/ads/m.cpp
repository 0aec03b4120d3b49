// Upward: the manager sits below the facade. The rest is allowed.
#include "bridge/qor_bridge.h"
#include "m_local.h"
#include <nlohmann/json.hpp>
// #include "sdk/commented_out.h"
#include "sdk/qor_global.h"
