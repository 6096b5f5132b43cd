# Installation and packages.
#
# Unix: `cmake --install` places bin/sampleconv, the manual page and the
# README under the prefix; `cpack` turns that into a Debian package.
# Windows (the cross build of the windows preset): sampleconv.exe and
# README.md sit side by side at the top of a zip, ready to be unpacked into a
# directory on the PATH.

# CPack runs this same file again as its pre-build script (see the DEB
# settings below): then it only compresses the staged manual pages.
if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
    file(GLOB_RECURSE staged_pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1)
    list(FILTER staged_pages INCLUDE REGEX "/man/man1/[^/]*\\.1$")
    foreach(page IN LISTS staged_pages)
        # -n keeps name and time out of the header, so the package is reproducible.
        execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "gzip ${page}: ${status}")
        endif()
    endforeach()
    return()
endif()

include(GNUInstallDirs)

set(SAMPLECONV_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/sampleconv.1)
set(SAMPLECONV_README ${PROJECT_SOURCE_DIR}/README.md)

if(WIN32)
    install(TARGETS sampleconv RUNTIME DESTINATION .)
    install(FILES ${SAMPLECONV_README} DESTINATION .)
else()
    install(TARGETS sampleconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${SAMPLECONV_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${SAMPLECONV_README} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Packages.
set(CPACK_PACKAGE_NAME sampleconv)
set(CPACK_PACKAGE_VENDOR "sampleconv developers")
set(CPACK_PACKAGE_CONTACT
    "Seed 3de3379a maintainers <maintainers@users.noreply.c-seed-3de3379a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert text sample dumps into raw 16-bit stereo audio frames")
# One line per Debian description line; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "sampleconv reads a text dump that lists samples as numbers, three to a"
    "record, and writes the second and third number of every record as one"
    "frame of two 16-bit signed little-endian samples to a raw .dat file,"
    "ready to be played with aplay or turned into a WAV file with sox."
    ""
    "It reads decimal, radix (&H, &O, &B) and floating number forms, quoted"
    "fields, and Windows or Unix line ends, and reports the input name and"
    "the number of records converted.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    # The zip holds the program and the README at its top, no folder around them.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGE_FILE_NAME "sampleconv-${PROJECT_VERSION}-win32")
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # dpkg-shlibdeps derives Depends (libc6, libstdc++6, ...) from the binary.
    find_program(SAMPLECONV_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(SAMPLECONV_DPKG_SHLIBDEPS)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()
    # Debian policy wants manual pages compressed; the staged tree is changed
    # just before it is packed, so `cmake --install` still gives the plain page.
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
endif()

include(CPack)
