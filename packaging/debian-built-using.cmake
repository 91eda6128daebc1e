# Run by CPack after it built the Debian package: a static program carries the C library and
# the C++ library, so the package names their source packages and versions in Built-Using,
# added by unpacking the package, rewriting its control file and building it again.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_CHAINCONV_STATIC)
  return()
endif()

# The packages that own the static libraries linked in, and their sources.
set(built_using "")
foreach(library libc.a libstdc++.a)
  execute_process(COMMAND "${CPACK_CHAINCONV_CXX}" -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  get_filename_component(path "${path}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "no package owns ${path}, which the program links in")
  endif()
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})"
                          "${CMAKE_MATCH_1}"
                  OUTPUT_VARIABLE source RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR source STREQUAL "")
    message(FATAL_ERROR "no source version for ${CMAKE_MATCH_1}")
  endif()
  list(APPEND built_using "${source}")
endforeach()
list(JOIN built_using ", " built_using)

foreach(package ${CPACK_PACKAGE_FILES})
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/built-using")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not unpack ${package}")
  endif()
  file(READ "${tree}/DEBIAN/control" control)
  string(REPLACE "\nDescription:" "\nBuilt-Using: ${built_using}\nDescription:" control
                 "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not build ${package} again")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
