# Run by CPack after the install into its staging directory: adds the files that only a Debian
# package carries, the copyright file in Debian's format, the Debian changelog and the lintian
# overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(doc "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")

file(READ "${CPACK_CHAINCONV_SOURCE_DIR}/LICENSE" license)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n$" "" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: 2026 the chainconv authors
License: Expat
 ${license}
Comment: The program in this package is linked statically with the GNU C Library
 (LGPL-2.1+, see /usr/share/common-licenses/LGPL-2.1) and the GNU C++ Library
 libstdc++ (GPL-3 with the GCC Runtime Library Exception 3.1, see
 /usr/share/common-licenses/GPL-3); the Built-Using field names the source
 packages and versions linked in.
")

# A native package's changelog, in Debian's format; CHANGELOG.md beside it tells the details.
# Its date is SOURCE_DATE_EPOCH when set, else the date of the release's CHANGELOG.md entry at
# midnight UTC, so the package is the same whenever it is built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(READ "${CPACK_CHAINCONV_SOURCE_DIR}/CHANGELOG.md" changes)
  string(REPLACE "." "\\." version_pattern "${CPACK_PACKAGE_VERSION}")
  if(NOT changes MATCHES "\n## \\[${version_pattern}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])")
    message(FATAL_ERROR "CHANGELOG.md has no dated entry for ${CPACK_PACKAGE_VERSION}")
  endif()
  # Days since 1970-01-01 of that civil date.
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR epoch "${days} * 86400")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}; see CHANGELOG.md for what it holds.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${release_date}
")
execute_process(COMMAND "${CPACK_CHAINCONV_GZIP}" -9n -c "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress the Debian changelog")
endif()

# Debian's copyright file carries the licence; a second copy is redundant there.
file(REMOVE "${doc}/LICENSE")
# Documents larger than 4 KiB are compressed, as dh_compress does; copyright never is.
file(GLOB_RECURSE documents LIST_DIRECTORIES false "${doc}/*")
foreach(document ${documents})
  file(SIZE "${document}" size)
  get_filename_component(name "${document}" NAME)
  if(size GREATER 4096 AND NOT name STREQUAL "copyright" AND NOT name MATCHES "\\.gz$")
    execute_process(COMMAND "${CPACK_CHAINCONV_GZIP}" -9n "${document}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not compress ${document}")
    endif()
  endif()
endforeach()
# The compiler's notes are of no use in an installed program (Debian's strip removes them too).
if(CPACK_CHAINCONV_OBJCOPY)
  execute_process(COMMAND "${CPACK_CHAINCONV_OBJCOPY}" --remove-section=.comment
                          --remove-section=.note "${root}/usr/bin/chainconv"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip the compiler's notes")
  endif()
endif()

if(NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  file(MAKE_DIRECTORY "${root}/usr/share/lintian/overrides")
  file(WRITE "${root}/usr/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
"# Linked statically by measurement (the dynamic loader was most of the cost of a run), as
# static PIE, which lintian takes for a shared library without a loader.
${CPACK_PACKAGE_NAME}: shared-library-lacks-prerequisites [usr/bin/chainconv]
")
endif()
