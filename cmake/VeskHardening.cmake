# The hardening Debian's dpkg-buildflags gives packages (with bindnow), for
# every Linux target: the stack protector, checked buffer functions where
# the build optimizes, format checks, and read-only relocations resolved at
# load. Fortification needs optimization, and the sanitizers check buffers
# themselves.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT VESK_SANITIZED)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
