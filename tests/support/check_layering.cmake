# The include rules of the source tree, over the folders below ROOT (cmake -DROOT=... -P):
#   - code outside the engine's backends includes no platform library directly;
#   - folders are layers, and an include never runs upwards (see docs/layers.md). From the
#     bottom: engine's modules in their own order (core, content, then the modules the GUI stands
#     on, the GUI, the services, host at the top), then the ad layer — bridge/ (the Java bridge and
#     the tools canvas), ads/ (the manager), sdk/ (the facade and the compliance panels) — then
#     game/ and ui/, which call each other. Folders of one rank are independent of each other
#     (render and physics include neither the other), game/ and ui/ aside. Includes are written
#     from the root ("ads/qor_type.h", or <ads/qor_type.h>): one that climbs out of its folder
#     ("../") hides its layer and fails too;
#   - tests/ is the top: no other folder includes from it (what bench/ shares with the tests is
#     in testkit/).
# Fails listing every offending line as "<file>: <line>".
cmake_minimum_required(VERSION 3.25)

set(forbidden "SDL|GL/|GLES|epoxy|btBullet|bullet/|sqlite3\\.h|jni\\.h")
set(bad_platform "")
foreach(dir game ui bridge ads sdk engine/core engine/content)
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${forbidden})")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      list(APPEND bad_platform "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

# Each layered folder's rank; a file may include its own folder and folders of a lower rank.
# engine/'s modules rank among themselves, all below the ad layer; any other folder of the tree
# (tools/, tests/, bench/, ...) sits above them all.
set(rank_engine/core 0)
set(rank_engine/content 1)
# What the GUI stands on.
set(rank_engine/device 2)
set(rank_engine/input 2)
set(rank_engine/tween 2)
set(rank_engine/gui 3)
# The services the host wires up.
set(rank_engine/audio 4)
set(rank_engine/haptics 4)
set(rank_engine/java 4)
set(rank_engine/physics 4)
set(rank_engine/prefs 4)
set(rank_engine/render 4)
set(rank_engine/host 5)
set(rank_bridge 6)
set(rank_ads 7)
set(rank_sdk 8)
set(rank_game 9)
set(rank_ui 9)
set(above_all 10)
# Folders of one rank that may include each other.
set(peers game ui)

# The layered folder of a path from the root: "engine/gui/label.h" -> engine/gui, "ads/m.h" -> ads;
# a file loose in engine/ -> engine; a bare name -> "".
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^engine/([A-Za-z0-9_.-]+)/")
    set(layer "engine/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^engine/")
    set(layer "engine")
  elseif(path MATCHES "^([A-Za-z0-9_.-]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "engine")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(bad_upward "")
set(unranked "")
file(GLOB_RECURSE layered_files
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/bridge/*.h" "${ROOT}/bridge/*.cpp" "${ROOT}/ads/*.h"
  "${ROOT}/ads/*.cpp" "${ROOT}/sdk/*.h" "${ROOT}/sdk/*.cpp" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp"
  "${ROOT}/ui/*.h" "${ROOT}/ui/*.cpp")
foreach(f ${layered_files})
  file(RELATIVE_PATH rel "${ROOT}" "${f}")
  layer_of("${rel}" own)
  if(NOT DEFINED rank_${own})
    # A new engine module (or a file loose in engine/) has no place in the order yet: give it a
    # rank above.
    if(NOT "${own}" IN_LIST unranked)
      list(APPEND unranked "${own}")
    endif()
    continue()
  endif()
  set(own_rank ${rank_${own}})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "[\"<]\\.\\./")
      list(APPEND bad_upward "${rel}: ${line}")
      continue()
    endif()
    # Only paths from the root name a layer; a bare "header.h" is the file's own folder.
    if(NOT line MATCHES "include[ \t]*[\"<](([A-Za-z0-9_.-]+)/[^\">]*)")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    set(top "${CMAKE_MATCH_2}")
    layer_of("${path}" target)
    if(target STREQUAL own)
      continue()
    endif()
    if(DEFINED rank_${target})
      set(target_rank ${rank_${target}})
    elseif(top STREQUAL "engine")
      # An engine module the order does not know: reported below, with the module.
      if(NOT "${target}" IN_LIST unranked)
        list(APPEND unranked "${target}")
      endif()
      continue()
    elseif(line MATCHES "\"" AND IS_DIRECTORY "${ROOT}/${top}")
      set(target_rank ${above_all})
    else()
      # A library's header ("glm/vec3.hpp", <nlohmann/json.hpp>, <android/log.h>, which shares
      # its name with the tree's android/ folder).
      continue()
    endif()
    if(target_rank GREATER own_rank)
      list(APPEND bad_upward "${rel}: ${line}")
    elseif(target_rank EQUAL own_rank AND NOT (own IN_LIST peers AND target IN_LIST peers))
      list(APPEND bad_upward "${rel}: ${line}")
    endif()
  endforeach()
endforeach()

# tests/ is the top of the tree: every other source folder (bench/, tools/, fuzz/, testkit/, ...,
# the layered ones too) includes nothing of it. Build trees are not sources.
set(bad_tests "")
file(GLOB tops LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(top ${tops})
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top STREQUAL "tests" OR top MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE files "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.hpp" "${ROOT}/${top}/*.cpp")
  foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*tests/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      list(APPEND bad_tests "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

set(title_bad_platform "platform headers outside their backends")
set(title_bad_upward "includes running upwards or sideways between the layers")
set(title_unranked "engine modules without a rank among the layers")
set(title_bad_tests "includes of tests/ from outside it")
set(report "")
foreach(section bad_platform bad_upward unranked bad_tests)
  if(${section})
    string(REPLACE ";" "\n" lines "${${section}}")
    string(APPEND report "${title_${section}}:\n${lines}\n")
  endif()
endforeach()
if(report)
  message(FATAL_ERROR "${report}")
endif()
