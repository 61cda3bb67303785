# 32-bit Arm Linux with hardware floating point (Debian's armhf), under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VESK_LINUX_TRIPLE arm-linux-gnueabihf)
set(VESK_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
