# The Debian packages for Linux, split the usual way, and the source
# archive, both with CPack (scripts/package makes them from a clean tree):
#   libvesk2    the shared library, with its shlibs and symbols files
#   libvesk-dev vesk.h, the libvesk.so link, vesk.pc and the CMake package
#   vesk-tools  the vesk tool
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for packages (the release-linux
# preset does): the library then goes into the multiarch directory of the
# architecture the build is for (lib/x86_64-linux-gnu, lib/s390x-linux-gnu).
set(VESK_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)

# The Debian architecture of the build's target, from the multiarch triplet
# the compiler's libraries live under, so that a cross build's packages
# carry their own architecture, not this machine's.
find_program(VESK_DPKG_ARCHITECTURE dpkg-architecture)
set(VESK_DEBIAN_ARCHITECTURE "")
if(VESK_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(
    COMMAND ${VESK_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE VESK_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE vesk_dpkg_result)
  if(NOT vesk_dpkg_result EQUAL 0)
    set(VESK_DEBIAN_ARCHITECTURE "")
  endif()
endif()
set(VESK_DEBIAN_BUILD_DIR ${PROJECT_BINARY_DIR}/debian)

# Each package carries the copyright and a changelog in its documentation
# directory, as Debian policy asks.
configure_file(${VESK_DEBIAN_DIR}/changelog.in ${VESK_DEBIAN_BUILD_DIR}/changelog @ONLY)
find_program(VESK_GZIP gzip)
if(VESK_GZIP)
  add_custom_command(OUTPUT ${VESK_DEBIAN_BUILD_DIR}/changelog.gz
    COMMAND ${VESK_GZIP} -9nc ${VESK_DEBIAN_BUILD_DIR}/changelog > ${VESK_DEBIAN_BUILD_DIR}/changelog.gz
    DEPENDS ${VESK_DEBIAN_BUILD_DIR}/changelog
    VERBATIM)
  add_custom_target(vesk_debian_changelog ALL DEPENDS ${VESK_DEBIAN_BUILD_DIR}/changelog.gz)
endif()
set(vesk_debian_components runtime development tools)
set(vesk_debian_packages libvesk${PROJECT_VERSION_MAJOR} libvesk-dev vesk-tools)
foreach(component package IN ZIP_LISTS vesk_debian_components vesk_debian_packages)
  install(FILES ${VESK_DEBIAN_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
    EXCLUDE_FROM_ALL)
  install(FILES ${VESK_DEBIAN_BUILD_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
    EXCLUDE_FROM_ALL OPTIONAL)
endforeach()

# The symbols file: the twelve exports, each there since 2.0.0.
set(vesk_symbols "libvesk.so.${PROJECT_VERSION_MAJOR} libvesk${PROJECT_VERSION_MAJOR} #MINVER#\n")
foreach(name IN LISTS VESK_EXPORT_NAMES)
  string(APPEND vesk_symbols " ${name}@Base 2.0.0\n")
endforeach()
file(WRITE ${VESK_DEBIAN_BUILD_DIR}/symbols "${vesk_symbols}")
file(WRITE ${VESK_DEBIAN_BUILD_DIR}/triggers "activate-noawait ldconfig\n")
file(WRITE ${VESK_DEBIAN_BUILD_DIR}/shlibs
  "libvesk ${PROJECT_VERSION_MAJOR} libvesk${PROJECT_VERSION_MAJOR} (>= ${PROJECT_VERSION})\n")

set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "The Vesk project")
set(CPACK_PACKAGE_CONTACT "Vesk maintainers <maintainers@vesk.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(VESK_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VESK_DEBIAN_ARCHITECTURE})
endif()
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows only the libraries of this machine's architecture:
  # a cross build's packages get their dependencies from what the binaries
  # need, read when the packages are made.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/VeskCrossDepends.cmake)
  string(REGEX MATCH "^[0-9]+" VESK_CXX_COMPILER_MAJOR ${CMAKE_CXX_COMPILER_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VeskCrossDepends.cmake.in
    ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvesk${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  "${VESK_DEBIAN_BUILD_DIR}/shlibs;${VESK_DEBIAN_BUILD_DIR}/symbols;${VESK_DEBIAN_BUILD_DIR}/triggers")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary line of every package is the project's description; these
# are the extended descriptions, paragraphs apart by an empty line.
set(VESK_DEBIAN_ABOUT "Vesk opens files, reads byte ranges into a host's memory, writes them
back and closes the files, through twelve exports whose arguments and
results are all 32-bit values; 64-bit sizes and positions travel as
decimal text in a buffer the host registers once.")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "${VESK_DEBIAN_ABOUT}

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libvesk${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "${VESK_DEBIAN_ABOUT}

This package holds the development files: vesk.h, the link to the
library, vesk.pc and the CMake package (find_package(Vesk 2.0) gives
Vesk::Vesk).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vesk-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvesk${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "${VESK_DEBIAN_ABOUT}

This package holds the vesk tool for scripts: it prints a file's size,
reads a byte range as a hex view or raw bytes, writes standard input into
a file at a position and truncates files, at positions of up to 18
decimal digits.")

# The source archive: the tree as released, no build tree and no scratch
# files (scripts/package makes it from a clean clone).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vesk-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" vesk_source_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${vesk_source_pattern}/\\\\.git(/|$)" "^${vesk_source_pattern}/build/"
  "/__pycache__/" "\\\\.pyc$")

include(CPack)
