# What the Linux cross toolchains share: Debian's cross compilers for
# VESK_LINUX_TRIPLE, whose libraries and headers live in /usr/TRIPLE. Each
# toolchain file sets CMAKE_SYSTEM_PROCESSOR, VESK_LINUX_TRIPLE and either
# VESK_QEMU (the qemu-user program that runs the target's programs) or
# nothing (programs that run on this machine's kernel as they are), then
# includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VESK_LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VESK_LINUX_TRIPLE}-g++)
set(CMAKE_ASM_COMPILER ${VESK_LINUX_TRIPLE}-gcc)
set(VESK_CROSS_SYSROOT /usr/${VESK_LINUX_TRIPLE})

list(APPEND CMAKE_FIND_ROOT_PATH ${VESK_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(VESK_QEMU)
  # The target's programs run under qemu-user, with the target's own
  # libraries and loader; VESK_UNDER_QEMU_USER tells a test that meets one
  # of qemu's own limits where it is.
  find_program(VESK_QEMU_PROGRAM ${VESK_QEMU} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${VESK_QEMU_PROGRAM} -L ${VESK_CROSS_SYSROOT} -E VESK_UNDER_QEMU_USER=1)
else()
  # The kernel runs the programs as they are; the cross toolchain's own
  # loader and libraries serve them, not the machine's.
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=${VESK_CROSS_SYSROOT}/lib/${VESK_LOADER} -Wl,-rpath,${VESK_CROSS_SYSROOT}/lib")
endif()
