# 32-bit x86 Linux (Debian's i386). qemu's i386 emulation hangs in fork and
# threads, and an x86-64 kernel runs these programs itself.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VESK_LINUX_TRIPLE i686-linux-gnu)
set(VESK_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
