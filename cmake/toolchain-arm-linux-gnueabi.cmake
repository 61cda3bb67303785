# 32-bit Arm Linux, ARMv5 with soft floating point (Debian's armel), under
# qemu-user: no hardware division, and no unaligned doubleword loads.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(VESK_LINUX_TRIPLE arm-linux-gnueabi)
set(VESK_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
