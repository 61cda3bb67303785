# Fetches a pinned package from the npm registry into a cache and unpacks
# it: cmake -DPACKAGE=name -DVERSION=x.y.z -DSHA512=hex -DCACHE=dir
#   -DDESTINATION=dir -P fetch_npm_package.cmake
# The archive is kept in CACHE, used again only while its SHA-512 is the
# pinned one, and unpacked into DESTINATION/name (its "package" folder).
set(archive ${CACHE}/${PACKAGE}-${VERSION}.tgz)
if(EXISTS ${archive})
  file(SHA512 ${archive} found)
  if(NOT found STREQUAL SHA512)
    file(REMOVE ${archive})
  endif()
endif()
if(NOT EXISTS ${archive})
  file(MAKE_DIRECTORY ${CACHE})
  file(DOWNLOAD https://registry.npmjs.org/${PACKAGE}/-/${PACKAGE}-${VERSION}.tgz ${archive}.part
    EXPECTED_HASH SHA512=${SHA512} TLS_VERIFY ON STATUS status)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    file(REMOVE ${archive}.part)
    message(FATAL_ERROR "cannot fetch ${PACKAGE} ${VERSION} from the npm registry: ${status}")
  endif()
  file(RENAME ${archive}.part ${archive})
endif()
# Every npm archive unpacks into "package": each into a folder of its own,
# since the fetches run side by side.
set(unpack ${DESTINATION}/.unpack-${PACKAGE})
file(REMOVE_RECURSE ${DESTINATION}/${PACKAGE} ${unpack})
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpack})
file(RENAME ${unpack}/package ${DESTINATION}/${PACKAGE})
file(REMOVE_RECURSE ${unpack})
message(STATUS "${PACKAGE} ${VERSION} in ${DESTINATION}/${PACKAGE}")
