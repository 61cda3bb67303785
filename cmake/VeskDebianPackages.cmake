# The Debian packages for Linux, split the usual way:
#   libvesk2    the shared library, with its shlibs, symbols and triggers
#   libvesk-dev vesk.h, the libvesk.so link, vesk.pc and the CMake package
#   vesk-tools  the vesk tool and its manual page
# made by the target debian_packages (dpkg-deb, with Debian's own tools for
# the dependencies) into PROJECT_BINARY_DIR/debian/packages. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr (the release-linux preset does): the library
# then goes into the multiarch folder of the architecture the build is for
# (lib/x86_64-linux-gnu, lib/s390x-linux-gnu).
set(VESK_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(VESK_DEBIAN_BUILD_DIR ${PROJECT_BINARY_DIR}/debian)
find_program(VESK_DPKG_DEB dpkg-deb)
find_program(VESK_DPKG_ARCHITECTURE dpkg-architecture)
if(NOT VESK_DPKG_DEB OR NOT VESK_DPKG_ARCHITECTURE OR NOT CMAKE_LIBRARY_ARCHITECTURE)
  return()
endif()

# The Debian architecture of the build's target, from the multiarch triplet
# the compiler's libraries live under, so that a cross build's packages
# carry their own architecture, not this machine's.
execute_process(
  COMMAND ${VESK_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
  OUTPUT_VARIABLE VESK_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET RESULT_VARIABLE vesk_dpkg_result)
if(NOT vesk_dpkg_result EQUAL 0 OR NOT VESK_DEBIAN_ARCHITECTURE)
  return()
endif()

set(VESK_DEBIAN_LIBRARY_PACKAGE libvesk${PROJECT_VERSION_MAJOR})
configure_file(${VESK_DEBIAN_DIR}/changelog.in ${VESK_DEBIAN_BUILD_DIR}/changelog @ONLY)

# The symbols file: the twelve exports, each there since 2.0.0; a package
# built against them takes its lower bound from libvesk-dev.
set(vesk_symbols "libvesk.so.${PROJECT_VERSION_MAJOR} ${VESK_DEBIAN_LIBRARY_PACKAGE} #MINVER#\n")
string(APPEND vesk_symbols "* Build-Depends-Package: libvesk-dev\n")
foreach(name IN LISTS VESK_EXPORT_NAMES)
  string(APPEND vesk_symbols " ${name}@Base 2.0.0\n")
endforeach()
file(WRITE ${VESK_DEBIAN_BUILD_DIR}/symbols "${vesk_symbols}")
file(WRITE ${VESK_DEBIAN_BUILD_DIR}/shlibs
  "libvesk ${PROJECT_VERSION_MAJOR} ${VESK_DEBIAN_LIBRARY_PACKAGE} (>= ${PROJECT_VERSION})\n")

# What the packages say of themselves; the summary line of each is the
# project's description.
set(VESK_DEBIAN_ABOUT " Vesk opens files, reads byte ranges into a host's memory, writes them
 back and closes the files, through twelve exports whose arguments and
 results are all 32-bit values; 64-bit sizes and positions travel as
 decimal text in a buffer the host registers once.
 .")
string(REGEX MATCH "^[0-9]+" VESK_CXX_COMPILER_MAJOR ${CMAKE_CXX_COMPILER_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/cmake/VeskDebianPackageList.cmake.in
  ${VESK_DEBIAN_BUILD_DIR}/package-list.cmake @ONLY)

if(CMAKE_CROSSCOMPILING)
  set(vesk_debian_depends_from readelf)
else()
  set(vesk_debian_depends_from dpkg-shlibdeps)
endif()
add_custom_target(debian_packages
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DPACKAGE_LIST=${VESK_DEBIAN_BUILD_DIR}/package-list.cmake
    -DDEPENDS_FROM=${vesk_debian_depends_from}
    -DSTRIP=${CMAKE_STRIP}
    -DREADELF=${CMAKE_READELF}
    -P ${PROJECT_SOURCE_DIR}/cmake/VeskMakeDebianPackages.cmake
  COMMENT "Making the Debian packages in ${VESK_DEBIAN_BUILD_DIR}/packages"
  VERBATIM)
add_dependencies(debian_packages vesk)
if(TARGET vesk_tool)
  add_dependencies(debian_packages vesk_tool)
endif()
