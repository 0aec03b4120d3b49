# 32-bit ARM (armhf, ARMv7 with hardware floating point): low-end phones.
set(CREWGUN_CROSS_TRIPLE arm-linux-gnueabihf)
set(CREWGUN_CROSS_PROCESSOR armv7l)
set(CREWGUN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
