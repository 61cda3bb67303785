# 64-bit RISC-V Linux (Debian's riscv64), under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VESK_LINUX_TRIPLE riscv64-linux-gnu)
set(VESK_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
