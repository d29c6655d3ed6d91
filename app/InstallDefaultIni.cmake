# Copies a default file (settings, pictures) unless the installation already has one.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
