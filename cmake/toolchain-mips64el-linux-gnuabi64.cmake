# 64-bit little-endian MIPS Linux, the n64 ABI (Debian's mips64el), under
# qemu-user: a 64-bit processor whose unaligned word loads take two
# instructions.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(VESK_LINUX_TRIPLE mips64el-linux-gnuabi64)
set(VESK_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
