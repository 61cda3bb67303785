# 64-bit Arm Linux (Debian's arm64), under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VESK_LINUX_TRIPLE aarch64-linux-gnu)
set(VESK_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
