# The layering check itself, on a small tree of its own (tests/data/layering): it must fail, name
# every planted upward or sideways include, climb, platform header, unranked engine module and
# include of tests/ from outside it, and name none of the allowed ones.
# cmake -DCHECK=<check_layering.cmake> -DFIXTURE=<tree> -P check_layering_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
set(failures "")
if(rc EQUAL 0)
  list(APPEND failures "the check passed a tree with upward includes")
endif()

set(expected
  "engine/core/up.h: #include \"game/x.h\""
  "engine/core/up.h: #include \"engine/host/runtime.h\""
  "engine/render/r.cpp: #include \"engine/physics/physics.h\""
  "engine/orbit"
  "bench/b.cpp: #include \"tests/support/gl_display.h\""
  "bench/b.cpp: #include \"../tests/support/temp_dir.h\""
  "bridge/b.cpp: #include \"ads/qor_type.h\""
  "ads/m.cpp: #include \"sdk/qor_global.h\""
  "sdk/f.cpp: #include \"ui/load.h\""
  "sdk/f.cpp: #include <ui/angled.h>"
  "ui/u.cpp: #include \"../ads/m.h\""
  "ui/u.cpp: #include \"tools/t.h\""
  "ui/u.cpp: #include <SDL.h>")
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND failures "not reported: ${line}")
  endif()
endforeach()

set(allowed
  "engine/core/world.h" "bridge/qor_action.h" "engine/content/refs.h" "bridge/qor_bridge.h"
  "m_local.h" "nlohmann" "glm/vec3.hpp" "angled_lib.h" "commented_out" "ads/qor_ad_manager.h" "game/g.h" "ui/u.h" "tools/t.h:"
  "engine/render/camera.h" "engine/gui/gui.h" "engine/render/renderer.h" "engine/audio/audio.h" "bench/support/alloc_counter.h"
  "testkit/gl_display.h")
foreach(line ${allowed})
  string(FIND "${out}" "${line}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "reported although allowed: ${line}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}\n--- the check's output:\n${out}")
endif()
