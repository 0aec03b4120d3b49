# Cross-building for another Debian architecture with Debian's cross toolchain and the target's
# multiarch -dev packages (installed beside the host's, e.g. libbullet-dev:arm64), as
# scripts/test-arm.sh sets up. The including toolchain file sets CREWGUN_CROSS_TRIPLE,
# CREWGUN_CROSS_PROCESSOR and CREWGUN_CROSS_QEMU. Tests run under qemu-user through
# CMAKE_CROSSCOMPILING_EMULATOR; the target's loader and libraries are in the host's /lib and
# /usr/lib/<triple>, where qemu finds them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CREWGUN_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${CREWGUN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CREWGUN_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CREWGUN_CROSS_TRIPLE})

# The target's packages only: its pkg-config files and CMake packages, and the
# architecture-independent ones (nlohmann-json, GLM).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${CREWGUN_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /usr/${CREWGUN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(CREWGUN_QEMU ${CREWGUN_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CREWGUN_QEMU})
