# The Windows DLL: Vesk.dll (PE32 for i386, stdcall) or Vesk64.dll (PE32+
# for x86-64, the Microsoft x64 convention), the twelve exports under their
# plain names at ordinals 1 to 12, imports from KERNEL32.dll only (USER32.dll
# is loaded for the first message box). No C or C++ runtime is linked: the
# entry point is our own, and the few routines the compiler may call on its
# own come from compiler_support.cpp and static libgcc.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VESK_DEF_FILE ${VESK_GENERATED_DIR}/Vesk64.def)
  set(VESK_DLLTOOL_MACHINE i386:x86-64)
  # x64 has one calling convention and no decorated names.
  set(VESK_DLLTOOL_KILL_AT)
else()
  set(VESK_DEF_FILE ${VESK_GENERATED_DIR}/Vesk.def)
  set(VESK_DLLTOOL_MACHINE i386)
  # The import libraries map the decorated names hosts compile to
  # (_DllInit@4 ...) onto the plain exports.
  set(VESK_DLLTOOL_KILL_AT -k)
endif()
# Built as every object of the library is, and for the DLL alone: every
# other program of the build has a C runtime of its own, which brings these
# routines and the stack protector's guard. Without the protector: they
# choose its guard.
vesk_library_objects(vesk_compiler_support
  ${PROJECT_SOURCE_DIR}/src/platform/win32/compiler_support.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/win32/dll_start.cpp)
target_compile_options(vesk_compiler_support PRIVATE
  -ffreestanding -fno-builtin -fno-tree-loop-distribute-patterns -fno-stack-protector)
if(VESK_COVERAGE)
  vesk_library_objects(vesk_coverage_dll_main UNCOUNTED
    ${PROJECT_SOURCE_DIR}/src/platform/win32/coverage_dll_main.cpp)
endif()

include(VeskVersionResource)
vesk_version_resource(vesk ${VESK_DLL_FILE_NAME} Vesk VFT_DLL "Vesk byte-level file access library")

# A DLL linked as Vesk.dll is: no runtime, our own entry point (which
# chooses the stack protector's guard), KERNEL32.dll and static libgcc. The
# directory that defines the target also sets CMAKE_CXX_STANDARD_LIBRARIES
# to nothing, so that no runtime library comes in by default.
function(vesk_link_without_runtime target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(entry VeskDllStart)
    set(architecture_options -Wl,--high-entropy-va)
  else()
    set(entry _VeskDllStart@12)
    set(architecture_options -Wl,--kill-at -Wl,--no-seh)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vesk_compiler_support>)
  target_link_options(${target} PRIVATE -Wl,--dynamicbase -Wl,--nxcompat ${architecture_options})
  if(VESK_COVERAGE)
    # The coverage build's DLL alone links the C runtime and libgcov, both
    # static: the runtime's entry starts gcov, writes the counts at detach
    # and calls DllMain (coverage_dll_main.cpp), which goes on to ours.
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:vesk_coverage_dll_main>)
    target_link_options(${target} PRIVATE -static)
    target_link_libraries(${target} PRIVATE kernel32)
  else()
    target_link_options(${target} PRIVATE -nostdlib -Wl,--entry=${entry})
    target_link_libraries(${target} PRIVATE kernel32 gcc)
  endif()
endfunction()

target_sources(vesk PRIVATE ${VESK_DEF_FILE})
set_target_properties(vesk PROPERTIES
  OUTPUT_NAME ${VESK_DLL_NAME}
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a")
if(NOT VESK_COVERAGE)
  set(CMAKE_CXX_STANDARD_LIBRARIES "")
endif()
vesk_link_without_runtime(vesk)

# The MinGW import library, from the same export table, in place of ld's.
# Made in its own directory under its bare name, which dlltool writes into
# the library's symbols: no path of this machine goes out with it.
add_custom_command(TARGET vesk POST_BUILD
  COMMAND ${VESK_MINGW_TRIPLE}-dlltool -m ${VESK_DLLTOOL_MACHINE} ${VESK_DLLTOOL_KILL_AT}
          -d ${VESK_DEF_FILE} -D ${VESK_DLL_FILE_NAME} -l $<TARGET_LINKER_FILE_NAME:vesk>
  WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:vesk>
  COMMENT "Making lib${VESK_DLL_FILE_NAME}.a from the export table"
  VERBATIM)

# The Microsoft linker's import library, in its own short-import format,
# from the same export table.
# Any version serves: plain, versioned (Debian's llvm-dlltool-14) or in an
# LLVM tree of its own (/usr/lib/llvm-*/bin).
file(GLOB vesk_llvm_trees LIST_DIRECTORIES true /usr/lib/llvm-*/bin /usr/local/opt/llvm/bin)
set(vesk_llvm_dlltool_names llvm-dlltool)
foreach(version RANGE 30 10 -1)
  list(APPEND vesk_llvm_dlltool_names llvm-dlltool-${version})
endforeach()
find_program(VESK_LLVM_DLLTOOL NAMES ${vesk_llvm_dlltool_names} PATHS ${vesk_llvm_trees})
if(NOT VESK_LLVM_DLLTOOL)
  message(FATAL_ERROR
    "llvm-dlltool not found; it makes ${VESK_DLL_NAME}.lib for the Microsoft linker. Install "
    "LLVM (Debian: apt-get install llvm-14) or set VESK_LLVM_DLLTOOL to the program.")
endif()
add_custom_command(
  OUTPUT ${VESK_MSVC_IMPORT_LIBRARY}
  COMMAND ${VESK_LLVM_DLLTOOL} -m ${VESK_DLLTOOL_MACHINE} ${VESK_DLLTOOL_KILL_AT}
          -d ${VESK_DEF_FILE} -D ${VESK_DLL_FILE_NAME} -l ${VESK_MSVC_IMPORT_LIBRARY}
  DEPENDS ${VESK_DEF_FILE}
  COMMENT "Making ${VESK_DLL_NAME}.lib for the Microsoft linker"
  VERBATIM)
add_custom_target(vesk_msvc_import_library ALL DEPENDS ${VESK_MSVC_IMPORT_LIBRARY})
