# The sanitizers a build runs under, named once. VESK_SANITIZERS (a list such
# as address;undefined) gives the flags of every compile and link of the
# build; the consumer test hands the same flags to the project it builds.
set(VESK_SANITIZERS "" CACHE STRING "Sanitizers to build with, such as address;undefined")
set(VESK_SANITIZED OFF)
set(VESK_SANITIZER_COMPILE_FLAGS)
set(VESK_SANITIZER_LINK_FLAGS)
if(VESK_SANITIZERS)
  list(JOIN VESK_SANITIZERS "," vesk_sanitizer_list)
  set(VESK_SANITIZER_COMPILE_FLAGS
    -fsanitize=${vesk_sanitizer_list} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  set(VESK_SANITIZER_LINK_FLAGS -fsanitize=${vesk_sanitizer_list})
  add_compile_options(${VESK_SANITIZER_COMPILE_FLAGS})
  add_link_options(${VESK_SANITIZER_LINK_FLAGS})
  set(VESK_SANITIZED ON)
endif()
