# The browser build (scripts/web.sh): Debian's emscripten, and the libraries scripts/web_libs.sh
# built into CREWGUN_WEB_LIBS (default build/web-libs) found there, by pkg-config and find_*.
# Exceptions are on everywhere (the engine throws and catches); no threads: the scene reads run
# in the frame that asks for them.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT CREWGUN_WEB_LIBS)
  if(DEFINED ENV{CREWGUN_WEB_LIBS})
    set(CREWGUN_WEB_LIBS "$ENV{CREWGUN_WEB_LIBS}")
  else()
    get_filename_component(CREWGUN_WEB_LIBS "${CMAKE_CURRENT_LIST_DIR}/../build/web-libs" ABSOLUTE)
  endif()
endif()
set(CREWGUN_WEB_LIBS "${CREWGUN_WEB_LIBS}" CACHE PATH "The browser build's libraries (scripts/web_libs.sh)")
# The compiler checks' projects read this file again: they must see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CREWGUN_WEB_LIBS)
set(CREWGUN_WEB_PREFIX "${CREWGUN_WEB_LIBS}/prefix")
list(APPEND CMAKE_FIND_ROOT_PATH "${CREWGUN_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${CREWGUN_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node CACHE FILEPATH "")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_C_FLAGS_INIT "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
