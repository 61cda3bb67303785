# The version resource of a Windows file: the version of vesk.h, the
# product's names and the file's own.
#   vesk_version_resource(TARGET FILE_NAME INTERNAL_NAME FILE_TYPE DESCRIPTION)
function(vesk_version_resource target file_name internal_name file_type description)
  set(VESK_RESOURCE_FILE_NAME ${file_name})
  set(VESK_RESOURCE_INTERNAL_NAME ${internal_name})
  set(VESK_RESOURCE_FILE_TYPE ${file_type})
  set(VESK_RESOURCE_DESCRIPTION ${description})
  set(resource ${VESK_GENERATED_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/interface/version_resource.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
