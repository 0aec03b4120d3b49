# Which platforms a build carries, and the libraries each needs.
#   core (always): Bullet, SQLite, nlohmann-json, spdlog, GLM, stb (headers): the game headless,
#     its suite and its benches.
#   CREWGUN_DESKTOP: the desktop player on top: SDL2, SDL2_mixer, GL (epoxy), FreeType; its
#     backends and the tests and benches that open a window.
#   CREWGUN_JAVA (ON, OFF or AUTO): the JNI bridge and the JVM tests; AUTO takes it when a JDK
#     17 is found.
# A platform that is off compiles its stand-ins instead (no window, no JVM): see crewgun_module.

option(CREWGUN_DESKTOP "Build the desktop player (SDL2, SDL2_mixer, GL, FreeType)" ON)
set(CREWGUN_JAVA AUTO CACHE STRING "Build the JNI bridge and the JVM tests: ON, OFF or AUTO (when a JDK is found)")
set_property(CACHE CREWGUN_JAVA PROPERTY STRINGS ON OFF AUTO)

# The browser build (Emscripten, cmake/toolchain-web.cmake): the desktop player's code on WebGL 2
# and the web host, no JVM, no tests; the header-only libraries come from the web libraries'
# prefix, header-only (spdlog with fmt).
if(EMSCRIPTEN)
  set(CREWGUN_WEB ON)
  set(CREWGUN_DESKTOP ON CACHE BOOL "" FORCE)
  set(CREWGUN_JAVA OFF CACHE STRING "" FORCE)
else()
  set(CREWGUN_WEB OFF)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
if(CREWGUN_WEB)
  foreach(lib nlohmann_json::nlohmann_json glm::glm spdlog::spdlog)
    add_library(${lib} INTERFACE IMPORTED)
    target_include_directories(${lib} SYSTEM INTERFACE "${CREWGUN_WEB_PREFIX}/include")
  endforeach()
  target_compile_definitions(spdlog::spdlog INTERFACE FMT_HEADER_ONLY)
  add_library(SQLite::SQLite3 STATIC IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${CREWGUN_WEB_PREFIX}/lib/libsqlite3.a"
    INTERFACE_INCLUDE_DIRECTORIES "${CREWGUN_WEB_PREFIX}/include")
  set(STB_INCLUDE_DIR "${CREWGUN_WEB_PREFIX}/include/stb")
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(glm REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
endif()
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(CREWGUN_DESKTOP)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  if(CREWGUN_WEB)
    # WebGL 2 comes with Emscripten's GLES 3 headers (engine/render/gl_api.h).
    add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
  else()
    pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  endif()
endif()

string(TOUPPER "${CREWGUN_JAVA}" java_choice)
if(NOT java_choice MATCHES "^(ON|OFF|AUTO)$")
  message(FATAL_ERROR "CREWGUN_JAVA is ${CREWGUN_JAVA}: use ON, OFF or AUTO")
endif()
set(CREWGUN_WITH_JAVA OFF)
if(NOT java_choice STREQUAL "OFF")
  # The JDK that scripts/deps.sh installs, unless JAVA_HOME names another.
  if(NOT DEFINED ENV{JAVA_HOME} AND NOT CMAKE_CROSSCOMPILING AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
    set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
  endif()
  if(java_choice STREQUAL "ON")
    find_package(JNI REQUIRED COMPONENTS JVM)
    find_package(Java 17 REQUIRED COMPONENTS Development)
    set(CREWGUN_WITH_JAVA ON)
  else()
    find_package(JNI QUIET COMPONENTS JVM)
    find_package(Java 17 QUIET COMPONENTS Development)
    if(JNI_FOUND AND Java_Development_FOUND)
      set(CREWGUN_WITH_JAVA ON)
    endif()
  endif()
endif()

set(platforms "core")
if(CREWGUN_WEB)
  string(APPEND platforms ", browser (WebGL 2, Emscripten)")
elseif(CREWGUN_DESKTOP)
  string(APPEND platforms ", desktop player")
endif()
if(CREWGUN_WITH_JAVA)
  string(APPEND platforms ", JVM")
endif()
message(STATUS "crewgun platforms: ${platforms}")

# Headers of the desktop backends; a test or bench that includes one (or SDL, GL) builds only
# with the desktop player. Filled by crewgun_module.
set_property(GLOBAL PROPERTY CREWGUN_DESKTOP_HEADERS "")

# One static library per module, its sources globbed from its folder.
#   DESKTOP_SRCS   files (in the module's folder) built only with the desktop player, and
#   DESKTOP_DEPS   the libraries only they see;
#   NO_DESKTOP_SRCS their stand-ins in a build without it;
#   JAVA_SRCS, JAVA_DEPS, NO_JAVA_SRCS  the same for the JVM;
#   WEB_SRCS       files built only in the browser build.
function(crewgun_module name dir)
  cmake_parse_arguments(M "" ""
    "PUBLIC_DEPS;PRIVATE_DEPS;DESKTOP_SRCS;DESKTOP_DEPS;NO_DESKTOP_SRCS;JAVA_SRCS;JAVA_DEPS;NO_JAVA_SRCS;WEB_SRCS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(drop "")
  set(deps ${M_PRIVATE_DEPS})
  if(NOT CREWGUN_WEB)
    list(APPEND drop ${M_WEB_SRCS})
  endif()
  if(CREWGUN_DESKTOP)
    list(APPEND drop ${M_NO_DESKTOP_SRCS})
    list(APPEND deps ${M_DESKTOP_DEPS})
  else()
    list(APPEND drop ${M_DESKTOP_SRCS})
  endif()
  if(CREWGUN_WITH_JAVA)
    list(APPEND drop ${M_NO_JAVA_SRCS})
    list(APPEND deps ${M_JAVA_DEPS})
  else()
    list(APPEND drop ${M_JAVA_SRCS})
  endif()
  foreach(f ${drop})
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${dir}/${f}")
      message(FATAL_ERROR "crewgun_module(${name}): no ${dir}/${f}")
    endif()
    list(REMOVE_ITEM srcs "${CMAKE_SOURCE_DIR}/${dir}/${f}")
  endforeach()
  foreach(f ${M_DESKTOP_SRCS})
    string(REGEX REPLACE "\\.cpp$" ".h" h "${dir}/${f}")
    if(EXISTS "${CMAKE_SOURCE_DIR}/${h}")
      set_property(GLOBAL APPEND PROPERTY CREWGUN_DESKTOP_HEADERS "${h}")
    endif()
  endforeach()
  if(NOT srcs)
    # A module with headers only (or not yet written) still has a name to link against.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${M_PUBLIC_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${deps})
endfunction()

# Whether a test or bench source needs the desktop player: it includes a desktop backend's
# header, SDL or GL.
function(crewgun_needs_desktop src out)
  get_property(headers GLOBAL PROPERTY CREWGUN_DESKTOP_HEADERS)
  list(TRANSFORM headers REPLACE "\\." "\\\\.")
  list(APPEND headers "SDL" "epoxy/" "GL/" "testkit/gl_display\\.h")
  list(JOIN headers "|" pattern)
  file(STRINGS "${src}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
  if(hits)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()
