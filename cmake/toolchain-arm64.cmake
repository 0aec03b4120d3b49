# 64-bit ARM (arm64, aarch64): most phones.
set(CREWGUN_CROSS_TRIPLE aarch64-linux-gnu)
set(CREWGUN_CROSS_PROCESSOR aarch64)
set(CREWGUN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
