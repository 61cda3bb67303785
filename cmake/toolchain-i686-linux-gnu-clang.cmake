# 32-bit x86 Linux with clang, for the fuzz targets (libFuzzer's runtime for
# i386 comes with clang): the 32-bit code paths of the number text and the
# POSIX layer, under the sanitizers. Libraries and loader are those of
# Debian's cross toolchain, as for the gcc build.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VESK_LINUX_TRIPLE i686-linux-gnu)
set(VESK_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/VeskLinuxCrossToolchain.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${VESK_LINUX_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VESK_LINUX_TRIPLE})
set(CMAKE_ASM_COMPILER_TARGET ${VESK_LINUX_TRIPLE})
