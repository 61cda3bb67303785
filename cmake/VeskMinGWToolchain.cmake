# What both MinGW-w64 toolchains share; each sets CMAKE_SYSTEM_PROCESSOR and
# VESK_MINGW_TRIPLE and includes this.
set(CMAKE_SYSTEM_NAME Windows)

# The posix-threads variant: GoogleTest needs std::mutex. The DLLs themselves
# use no threads and link no runtime, so the variant changes nothing there.
set(CMAKE_C_COMPILER ${VESK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${VESK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${VESK_MINGW_TRIPLE}-windres)

# Appended, so that a prefix given on the command line (-DCMAKE_FIND_ROOT_PATH)
# is searched as well: that is how a cross-built host finds an installed Vesk.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VESK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
