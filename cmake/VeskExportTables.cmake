# Writes the export tables and the list of exports for C and C++ from the one
# list of exports, into the generated directory:
#   Vesk.def      32-bit Windows: the decorated stdcall names (DllInit@4),
#                 exported plain (the DLL is linked with --kill-at)
#   Vesk64.def    64-bit Windows: the plain names
#   libvesk.map   Linux: the twelve names and nothing else
#   vesk_exports.h  VESK_EXPORTS(X): X(ordinal, name, argument bytes) each
include(VeskExportList)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESK_EXPORT_LIST_FILE})

function(vesk_write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

set(vesk_def32 "; Made from src/interface/vesk.exports.\nLIBRARY \"Vesk.dll\"\nEXPORTS\n")
set(vesk_def64 "; Made from src/interface/vesk.exports.\nLIBRARY \"Vesk64.dll\"\nEXPORTS\n")
set(vesk_map "/* Made from src/interface/vesk.exports. No version node: it would add a\n   thirteenth defined symbol of its own. */\n{\n  global:\n")
set(vesk_header "/* Made from src/interface/vesk.exports: the library's exports with their\n * ordinals and the bytes of their arguments on 32-bit Windows. */\n#ifndef VESK_EXPORTS_H\n#define VESK_EXPORTS_H\n\n#define VESK_EXPORT_COUNT 0")
set(vesk_macro "#define VESK_EXPORTS(X)")
set(ordinal 1)
foreach(name bytes IN ZIP_LISTS VESK_EXPORT_NAMES VESK_EXPORT_ARGUMENT_BYTES)
  string(APPEND vesk_def32 "    ${name}@${bytes} @${ordinal}\n")
  string(APPEND vesk_def64 "    ${name} @${ordinal}\n")
  string(APPEND vesk_map "    ${name};\n")
  string(APPEND vesk_macro " \\\n  X(${ordinal}, ${name}, ${bytes})")
  math(EXPR ordinal "${ordinal} + 1")
endforeach()
math(EXPR vesk_count "${ordinal} - 1")
string(REPLACE "VESK_EXPORT_COUNT 0" "VESK_EXPORT_COUNT ${vesk_count}" vesk_header "${vesk_header}")
string(APPEND vesk_map "  local:\n    *;\n};\n")
string(APPEND vesk_header "\n\n${vesk_macro}\n\n#endif\n")

vesk_write_if_changed(${VESK_GENERATED_DIR}/Vesk.def "${vesk_def32}")
vesk_write_if_changed(${VESK_GENERATED_DIR}/Vesk64.def "${vesk_def64}")
vesk_write_if_changed(${VESK_GENERATED_DIR}/libvesk.map "${vesk_map}")
vesk_write_if_changed(${VESK_GENERATED_DIR}/vesk_exports.h "${vesk_header}")
unset(vesk_def32)
unset(vesk_def64)
unset(vesk_map)
unset(vesk_header)
unset(vesk_macro)
