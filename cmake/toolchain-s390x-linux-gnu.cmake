# 64-bit IBM Z Linux (Debian's s390x), big-endian, under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VESK_LINUX_TRIPLE s390x-linux-gnu)
set(VESK_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
