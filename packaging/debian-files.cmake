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
")

# A native package's changelog, in Debian's format; CHANGELOG.md beside it tells the details.
# Its date is the release's, so the package is the same whenever it is built.
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}; see CHANGELOG.md for what it holds.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  Tue, 22 Dec 2026 00:00:00 +0000
")
execute_process(COMMAND "${CPACK_CHAINCONV_GZIP}" -9n -c "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress the Debian changelog")
endif()

# Debian's copyright file carries the licence; a second copy is redundant there.
file(REMOVE "${doc}/LICENSE")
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
