# Cross-building Vesk64.dll for 64-bit Windows with Debian's MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VESK_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix-threads variant: GoogleTest needs std::mutex. Vesk64.dll itself
# uses no threads and links no runtime, so the variant changes nothing there.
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
