# 64-bit little-endian POWER Linux (Debian's ppc64el), under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VESK_LINUX_TRIPLE powerpc64le-linux-gnu)
set(VESK_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
