# What the Windows DLL shows: PE32 for i386 (Vesk.dll) or PE32+ for x86-64
# (Vesk64.dll), its export table, its imports, its import library and, on
# x86-64, a function-table entry for every export.
include(${CMAKE_CURRENT_LIST_DIR}/expected_exports.cmake)

vesk_run(OUTPUT headers ${OBJDUMP} -p ${DLL})

if(POINTER_BYTES EQUAL 8)
  if(NOT headers MATCHES "file format pei-x86-64" OR NOT headers MATCHES "Magic[ \t]+020b")
    message(FATAL_ERROR "${DLL_FILE_NAME} is not a PE32+ image for x86-64")
  endif()
else()
  if(NOT headers MATCHES "file format pei-i386" OR NOT headers MATCHES "Magic[ \t]+010b")
    message(FATAL_ERROR "${DLL_FILE_NAME} is not a PE32 image for i386")
  endif()
endif()
string(REPLACE "." "\\." name_pattern "${DLL_FILE_NAME}")
if(NOT headers MATCHES "Name[ \t]+[0-9a-f]+ ${name_pattern}\n")
  message(FATAL_ERROR "the export table is not named ${DLL_FILE_NAME}")
endif()

# Imports: KERNEL32.dll and nothing else (USER32.dll is loaded when a box is
# first shown).
string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${headers}")
vesk_expect_equal("imported DLLs" "${imported}" "DLL Name: KERNEL32.dll")
foreach(symbol IN LISTS VESK_HEAP_SYMBOLS)
  if(headers MATCHES "[ \t]${symbol}\n")
    message(FATAL_ERROR "${DLL_FILE_NAME} imports ${symbol}: it must not use the heap")
  endif()
endforeach()

# Exports: ordinal - base and name, in ordinal order.
string(FIND "${headers}" "[Ordinal/Name Pointer] Table" table_start)
if(table_start LESS 0)
  message(FATAL_ERROR "${DLL_FILE_NAME} has no export name table")
endif()
string(SUBSTRING "${headers}" ${table_start} -1 table)
string(FIND "${table}" "\n\n" table_end)
string(SUBSTRING "${table}" 0 ${table_end} table)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_@0-9]+" entries "${table}")
set(names)
set(index 0)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${entry}")
  vesk_expect_equal("ordinal of ${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}" "${index}")
  list(APPEND names "${CMAKE_MATCH_2}")
  math(EXPR index "${index} + 1")
endforeach()
vesk_expect_equal("exports in ordinal order" "${names}" "${VESK_EXPECTED_EXPORTS}")
if(NOT headers MATCHES "Ordinal Base[ \t]+1\n")
  message(FATAL_ERROR "the ordinals do not start at 1")
endif()

# The MinGW import library: on i386 it maps the decorated stdcall names
# onto the plain exports; x64 has neither decorations nor underscores.
vesk_run(OUTPUT symbols ${NM} ${IMPORT_LIBRARY})
foreach(name bytes IN ZIP_LISTS VESK_EXPECTED_EXPORTS VESK_EXPECTED_ARGUMENT_BYTES)
  if(POINTER_BYTES EQUAL 8)
    set(symbol "${name}")
  else()
    set(symbol "_${name}@${bytes}")
  endif()
  if(NOT symbols MATCHES " T ${symbol}\n")
    message(FATAL_ERROR "the import library lacks ${symbol}")
  endif()
endforeach()

# x64 Windows unwinds every frame by the function table: each export must
# begin a function that has an entry there.
if(POINTER_BYTES EQUAL 8)
  string(REGEX MATCH "ImageBase[ \t]+([0-9a-f]+)" _ "${headers}")
  set(image_base "0x${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\] [0-9a-f]+ Export RVA" addresses
    "${headers}")
  string(FIND "${headers}" "The Function Table" function_table_start)
  if(function_table_start LESS 0)
    message(FATAL_ERROR "${DLL_FILE_NAME} has no function table (.pdata)")
  endif()
  string(SUBSTRING "${headers}" ${function_table_start} -1 function_table)
  foreach(address IN LISTS addresses)
    string(REGEX MATCH "\\] ([0-9a-f]+) Export RVA" _ "${address}")
    math(EXPR begin "${image_base} + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" begin "${begin}")
    string(LENGTH "${begin}" length)
    while(length LESS 16)
      string(PREPEND begin "0")
      math(EXPR length "${length} + 1")
    endwhile()
    if(NOT function_table MATCHES ":\t${begin} ")
      message(FATAL_ERROR "the export at ${begin} has no entry in the function table")
    endif()
  endforeach()
endif()
# The number text divides no 64-bit value by the compiler's helper: on i386
# that is libgcc's, whose code would come with unwind tables and cost as
# much as a rendering.
if(NOT POINTER_BYTES EQUAL 8)
  vesk_run(OUTPUT dll_symbols ${NM} ${DLL})
  foreach(helper ___udivdi3 ___divdi3 ___umoddi3 ___moddi3 ___udivmoddi4 ___divmoddi4)
    if(dll_symbols MATCHES " ${helper}\n")
      message(FATAL_ERROR "${DLL_FILE_NAME} links libgcc's 64-bit division (${helper})")
    endif()
  endforeach()
endif()
# The stack protector guards the functions that hold arrays (the
# diagnostics' texts and file names, the record OpenFile fills in) and none
# of the exports,
# which hold no array: their cost stays what it was.
vesk_run(OUTPUT disassembly ${OBJDUMP} -d --no-show-raw-insn ${DLL})
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:|call[^\n]*<_*_stack_chk_fail>" parts "${disassembly}")
set(function "")
set(guarded)
foreach(part IN LISTS parts)
  if(part MATCHES "<([^>]+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(NOT function STREQUAL "")
    list(APPEND guarded "${function}")
  endif()
endforeach()
foreach(holds_arrays SnapMemory DumpMemory ShowHexString ShowRegisterValues CreateSystemDumpFile)
  if(NOT guarded MATCHES "${holds_arrays}")
    message(FATAL_ERROR "${DLL_FILE_NAME}: ${holds_arrays} holds an array but is not guarded "
      "by the stack protector (guarded: ${guarded})")
  endif()
endforeach()
foreach(name IN LISTS VESK_EXPECTED_EXPORTS)
  if(guarded MATCHES "(^|;)_?${name}(@[0-9]+)?(;|$)")
    message(FATAL_ERROR "${DLL_FILE_NAME}: the export ${name} is guarded by the stack protector")
  endif()
endforeach()

# i386 Windows unwinds without tables and nothing of the DLL throws: no
# unwind data at all, neither of our own nor from the compiler's helpers.
vesk_run(OUTPUT sections ${OBJDUMP} -h ${DLL})
if(NOT POINTER_BYTES EQUAL 8 AND sections MATCHES " \\.eh_fram")
  message(FATAL_ERROR "${DLL_FILE_NAME} carries unwind tables (.eh_frame)")
endif()

# As it ships, stripped, the DLL stays below 20 KiB.
set(stripped ${CMAKE_CURRENT_BINARY_DIR}/stripped-${DLL_FILE_NAME})
vesk_run(OUTPUT ignored ${STRIP} -o ${stripped} ${DLL})
file(SIZE ${stripped} stripped_size)
file(REMOVE ${stripped})
if(stripped_size GREATER_EQUAL 20480)
  message(FATAL_ERROR "${DLL_FILE_NAME} is ${stripped_size} bytes stripped, 20 KiB or more")
endif()
message(STATUS "${DLL_FILE_NAME} exports exactly the twelve names, ordinals 1 to 12, and is "
  "${stripped_size} bytes stripped")
