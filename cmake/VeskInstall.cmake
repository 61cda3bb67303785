# cmake --install: the library, vesk.h, the import libraries (Windows), the
# vesk tool, a CMake package giving Vesk::Vesk, and vesk.pc on Linux. Each
# file belongs to one of three components, the Debian packages' split:
# runtime (the library), development (header, link, packages) and tools.
include(CMakePackageConfigHelpers)

set_target_properties(vesk PROPERTIES EXPORT_NAME Vesk)
# A shared library is read, not run: no execute bits.
install(TARGETS vesk EXPORT VeskTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)
if(WIN32)
  # Vesk.lib (Vesk64.lib), made beside the DLL for the Microsoft linker.
  install(FILES ${VESK_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development)
endif()
if(TARGET vesk_tool)
  install(TARGETS vesk_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  # The manual page, written once in roff; the Windows zip ships it as text.
  configure_file(${PROJECT_SOURCE_DIR}/docs/vesk.1.in ${PROJECT_BINARY_DIR}/vesk.1 @ONLY)
  if(NOT WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/vesk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT tools)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/docs/hosts.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)

set(VESK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
install(EXPORT VeskTargets NAMESPACE Vesk:: DESTINATION ${VESK_PACKAGE_DIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VeskConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VeskConfig.cmake
  INSTALL_DESTINATION ${VESK_PACKAGE_DIR})
# 2.x hosts keep working with any later 2.y; the size of a pointer must
# match (Vesk.dll is for 32-bit hosts).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VeskConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VeskConfig.cmake ${PROJECT_BINARY_DIR}/VeskConfigVersion.cmake
  DESTINATION ${VESK_PACKAGE_DIR} COMPONENT development)

if(NOT WIN32)
  file(RELATIVE_PATH VESK_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" VESK_PC_TO_PREFIX "${VESK_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk.pc.in ${PROJECT_BINARY_DIR}/vesk.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vesk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
endif()
