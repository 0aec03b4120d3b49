# The include rules of the source tree, over the folders below ROOT (cmake -DROOT=... -P):
#   - code outside the engine's backends includes no platform library directly;
#   - folders are layers, and an include never runs upwards. From the bottom: engine/, then the
#     ad layer — bridge/ (the Java bridge and the tools canvas), ads/ (the manager), sdk/ (the
#     facade and the compliance panels) — then game/ and ui/, which call each other. engine/
#     includes nothing of the folders above it. Includes are written from the root
#     ("ads/qor_type.h", or <ads/qor_type.h>): one that climbs out of its folder ("../") hides its
#     layer and fails too.
# Fails listing every offending line as "<file>: <line>".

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

# Each layered folder's rank; a file may include folders of its own rank or lower. Any other
# folder of the tree (tools/, tests/, bench/, ...) sits above them all.
set(rank_engine 0)
set(rank_bridge 1)
set(rank_ads 2)
set(rank_sdk 3)
set(rank_game 4)
set(rank_ui 4)
set(above_all 5)
set(bad_upward "")
foreach(dir engine bridge ads sdk game ui)
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(f ${files})
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "[\"<]\\.\\./")
        list(APPEND bad_upward "${rel}: ${line}")
        continue()
      endif()
      # Only paths from the root name a layer; a bare "header.h" is the file's own folder.
      if(NOT line MATCHES "include[ \t]*[\"<]([A-Za-z0-9_.-]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(DEFINED rank_${target})
        set(target_rank ${rank_${target}})
      elseif(line MATCHES "\"" AND IS_DIRECTORY "${ROOT}/${target}")
        set(target_rank ${above_all})
      else()
        # A library's header ("glm/vec3.hpp", <nlohmann/json.hpp>, <android/log.h>, which shares
        # its name with the tree's android/ folder).
        continue()
      endif()
      if(target_rank GREATER ${rank_${dir}})
        list(APPEND bad_upward "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(report "")
if(bad_platform)
  string(REPLACE ";" "\n" bad_platform "${bad_platform}")
  string(APPEND report "platform headers outside their backends:\n${bad_platform}\n")
endif()
if(bad_upward)
  string(REPLACE ";" "\n" bad_upward "${bad_upward}")
  string(APPEND report "includes running upwards between the layers:\n${bad_upward}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
