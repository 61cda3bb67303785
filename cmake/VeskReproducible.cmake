# The same sources give the same bytes, wherever and whenever they are
# built: a Windows file carries no time of the link (its time stamp is 0,
# and with it its checksum is the sources'), and a release build names the
# folders it was built in by relative names only (they would otherwise reach
# the debugging data and through it the build ID).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
set(vesk_release_compile "$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX,ASM>>")
add_compile_options(
  "$<${vesk_release_compile}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<${vesk_release_compile}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
