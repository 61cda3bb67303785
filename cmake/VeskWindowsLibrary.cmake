# Vesk.dll: PE32 for i386, the twelve exports of Vesk.def under their plain
# names, imports from KERNEL32.dll and USER32.dll only. No C or C++ runtime
# is linked: the entry point is our own, and the few routines the compiler
# may call on its own come from compiler_support.cpp and static libgcc.
set(VESK_DEF_FILE ${PROJECT_SOURCE_DIR}/src/interface/Vesk.def)
set(VESK_COMPILER_SUPPORT ${PROJECT_SOURCE_DIR}/src/platform/win32/compiler_support.cpp)

configure_file(${PROJECT_SOURCE_DIR}/src/interface/Vesk.rc.in
  ${VESK_GENERATED_DIR}/Vesk.rc @ONLY)

target_sources(vesk PRIVATE ${VESK_COMPILER_SUPPORT} ${VESK_DEF_FILE}
  ${VESK_GENERATED_DIR}/Vesk.rc)
set_source_files_properties(${VESK_COMPILER_SUPPORT} PROPERTIES
  COMPILE_OPTIONS
  "-ffreestanding;-fno-builtin;-fno-tree-loop-distribute-patterns;-fno-asynchronous-unwind-tables")

set_target_properties(vesk PROPERTIES
  OUTPUT_NAME Vesk
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a")
set(CMAKE_CXX_STANDARD_LIBRARIES "")
target_link_options(vesk PRIVATE
  -nostdlib
  -Wl,--kill-at
  -Wl,--entry=_VeskDllEntryPoint@12
  -Wl,--dynamicbase
  -Wl,--nxcompat
  -Wl,--no-seh)
target_link_libraries(vesk PRIVATE kernel32 user32 gcc)

# ld's own import library names the plain symbols (_DllInit); hosts compile
# vesk.h to the decorated stdcall names (_DllInit@4). dlltool -k writes the
# MinGW import library that maps those onto the plain exports, in place of
# ld's.
add_custom_command(TARGET vesk POST_BUILD
  COMMAND ${VESK_MINGW_TRIPLE}-dlltool -k -d ${VESK_DEF_FILE} -D Vesk.dll
          -l $<TARGET_LINKER_FILE:vesk>
  COMMENT "Making libVesk.dll.a for the decorated stdcall names"
  VERBATIM)

# The Microsoft linker's import library, in its own short-import format,
# from the same export table. -k maps the decorated names hosts compile to
# (_DllInit@4 ...) onto the plain exports.
find_program(VESK_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool
  PATHS /usr/lib/llvm-14/bin REQUIRED)
set(VESK_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/lib/Vesk.lib)
add_custom_command(
  OUTPUT ${VESK_MSVC_IMPORT_LIBRARY}
  COMMAND ${VESK_LLVM_DLLTOOL} -m i386 -k -d ${VESK_DEF_FILE} -D Vesk.dll
          -l ${VESK_MSVC_IMPORT_LIBRARY}
  DEPENDS ${VESK_DEF_FILE}
  COMMENT "Making Vesk.lib for the Microsoft linker"
  VERBATIM)
add_custom_target(vesk_msvc_import_library ALL DEPENDS ${VESK_MSVC_IMPORT_LIBRARY})
