# Vesk from the Windows release zip: find_package(Vesk 2.0) gives Vesk::Vesk,
# the DLL of the host's pointer size (x86/Vesk.dll for 32-bit hosts,
# x64/Vesk64.dll for 64-bit ones), linked through the import library of the
# host's linker. Copy the DLL next to the host program.
get_filename_component(_vesk_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_vesk_directory "${_vesk_root}/x64")
  set(_vesk_name Vesk64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_vesk_directory "${_vesk_root}/x86")
  set(_vesk_name Vesk)
else()
  set(Vesk_FOUND FALSE)
  set(Vesk_NOT_FOUND_MESSAGE "Vesk: the host's pointer size is unknown (no language enabled?)")
  return()
endif()
if(MSVC)
  set(_vesk_import_library "${_vesk_directory}/${_vesk_name}.lib")
else()
  set(_vesk_import_library "${_vesk_directory}/lib${_vesk_name}.dll.a")
endif()
if(NOT TARGET Vesk::Vesk)
  add_library(Vesk::Vesk SHARED IMPORTED)
  set_target_properties(Vesk::Vesk PROPERTIES
    IMPORTED_LOCATION "${_vesk_directory}/${_vesk_name}.dll"
    IMPORTED_IMPLIB "${_vesk_import_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${_vesk_root}/include")
endif()
set(Vesk_FOUND TRUE)
unset(_vesk_root)
unset(_vesk_directory)
unset(_vesk_name)
unset(_vesk_import_library)
