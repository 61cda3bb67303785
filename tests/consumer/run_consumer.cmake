# The road of a host project: install Vesk, find it, build, run.
string(REPLACE "|" ";" runner "${RUNNER}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeskRunCommand.cmake)
function(run)
  vesk_run(${ARGN})
  message(STATUS "${VESK_RUN_OUTPUT}")
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(installed include/vesk.h lib/cmake/Vesk/VeskConfig.cmake
    lib/cmake/Vesk/VeskConfigVersion.cmake share/doc/Vesk/LICENSE)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install lacks ${installed}")
  endif()
endforeach()
if(WINDOWS)
  foreach(installed bin/${DLL_NAME}.dll bin/vesk.exe lib/lib${DLL_NAME}.dll.a lib/${DLL_NAME}.lib)
    if(NOT EXISTS ${prefix}/${installed})
      message(FATAL_ERROR "the install lacks ${installed}")
    endif()
  endforeach()
else()
  foreach(installed lib/libvesk.so.2 lib/libvesk.so lib/pkgconfig/vesk.pc bin/vesk)
    if(NOT EXISTS ${prefix}/${installed})
      message(FATAL_ERROR "the install lacks ${installed}")
    endif()
  endforeach()
endif()

set(toolchain_option)
if(TOOLCHAIN)
  set(toolchain_option -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix})
endif()
# A sanitized library needs a host built with the same sanitizers, and the
# C++ and UBSan runtimes a C host does not bring by itself.
set(sanitizer_options)
if(SANITIZER_COMPILE_FLAGS)
  string(REPLACE ";" " " compile_flags "${SANITIZER_COMPILE_FLAGS}")
  string(REPLACE ";" " " link_flags "${SANITIZER_LINK_FLAGS}")
  set(sanitizer_options -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${compile_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${link_flags} -lstdc++ -lubsan")
endif()
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build ${toolchain_option}
  ${sanitizer_options} -DCMAKE_PREFIX_PATH=${prefix} -DHOST_SOURCE=${HOST_SOURCE}
  -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

if(WINDOWS)
  # A Windows host finds the DLL next to itself.
  file(COPY ${prefix}/bin/${DLL_NAME}.dll DESTINATION ${WORK_DIR}/build)
  run(${runner} ${WORK_DIR}/build/consumer.exe ${WORK_DIR}/consumer.bin)
  run(${runner} ${prefix}/bin/vesk.exe demo)
  # A host of the other pointer size finds no package it can use.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/other-build
      -DCMAKE_TOOLCHAIN_FILE=${OTHER_TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix}
      -DCMAKE_PREFIX_PATH=${prefix} -DHOST_SOURCE=${HOST_SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0 OR NOT err MATCHES "Vesk")
    message(FATAL_ERROR "a host of the other pointer size was given the package:\n${out}\n${err}")
  endif()
else()
  run(${runner} ${WORK_DIR}/build/consumer ${WORK_DIR}/consumer.bin)
  run(${runner} ${prefix}/bin/vesk demo)
  if(NOT SANITIZER_COMPILE_FLAGS)
    # The same host through pkg-config.
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
    execute_process(COMMAND pkg-config --cflags --libs vesk
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "pkg-config does not know vesk")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(linker_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
    run(${C_COMPILER} -std=c99 ${HOST_SOURCE} ${flags} ${linker_flags} -Wl,-rpath,${prefix}/lib
      -o ${WORK_DIR}/pkg-config-host)
    run(${runner} ${WORK_DIR}/pkg-config-host ${WORK_DIR}/pkg-config.bin)
  endif()
endif()
