# Run by CPack after it made the tarball: makes it again from the same staging tree with every
# entry owned by root (uid and gid 0), as a tarball unpacked by root into /usr/local must be;
# CPack's own archive keeps whoever built it as the owner, and root's tar keeps owners.
# Entries are in name order and dated SOURCE_DATE_EPOCH when that is set.
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
execute_process(COMMAND tar --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(tar_version MATCHES "GNU tar")
  set(owner --owner=0 --group=0 --numeric-owner --sort=name)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    list(APPEND owner "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
  endif()
else()
  set(owner --uid 0 --gid 0 --uname root --gname wheel)
endif()

foreach(tarball ${CPACK_PACKAGE_FILES})
  if(NOT tarball MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  execute_process(COMMAND tar ${owner} -cf "${tarball}.tar" "${top}"
                  WORKING_DIRECTORY "${parent}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND "${CPACK_CHAINCONV_GZIP}" -9nf "${tarball}.tar" RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    file(REMOVE "${tarball}.tar" "${tarball}.tar.gz")
    message(FATAL_ERROR "could not make ${tarball} owned by root")
  endif()
  file(RENAME "${tarball}.tar.gz" "${tarball}")
endforeach()
