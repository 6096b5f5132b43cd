# Installation and packages.
#
# Unix: `cmake --install` places bin/sampleconv, the manual page, and the
# README, the licence and the changelog under the prefix; `cpack` turns
# that into a Debian package (DebianStage.cmake gives the staged tree
# Debian's layout just before it is packed).
# Windows (the cross build of the windows preset): sampleconv.exe,
# README.md, LICENSE, THIRD-PARTY.txt (the notice of fast_float, which the
# program compiles in) and the manual as plain text with CR LF line ends sit
# side by side at the top of a zip, ready to be unpacked into a directory on
# the PATH.

include(GNUInstallDirs)

set(SAMPLECONV_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/sampleconv.1)
set(SAMPLECONV_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(SAMPLECONV_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
# The package's maintainer, also named at the end of each changelog entry.
set(SAMPLECONV_MAINTAINER "sampleconv developers <developers@sampleconv.invalid>")

if(WIN32)
    find_program(SAMPLECONV_GROFF groff)
    if(NOT SAMPLECONV_GROFF)
        message(FATAL_ERROR "groff is not installed (Debian package groff-base); it renders "
                            "the manual page as text for the Windows zip")
    endif()
    set(manual_text ${CMAKE_BINARY_DIR}/sampleconv-manual.txt)
    add_custom_command(OUTPUT ${manual_text}
        COMMAND ${CMAKE_COMMAND} -DGROFF=${SAMPLECONV_GROFF} -DMAN_PAGE=${SAMPLECONV_MAN_PAGE}
                -DOUTPUT=${manual_text} -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
        DEPENDS ${SAMPLECONV_MAN_PAGE} ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
        COMMENT "Rendering the manual page as text for Windows" VERBATIM)
    add_custom_target(manual_text ALL DEPENDS ${manual_text})

    # The notice of the library compiled into the program: its copyright
    # line, then the terms of LICENSE, which are the same MIT terms.
    file(READ ${SAMPLECONV_LICENSE} license_text)
    if(NOT license_text MATCHES "\nCopyright \\(c\\) [^\n]+\n\n(.+[^\n])\n*$")
        message(FATAL_ERROR "${SAMPLECONV_LICENSE}: no 'Copyright (c) ...' line before the terms")
    endif()
    set(SAMPLECONV_LICENSE_TERMS "${CMAKE_MATCH_1}")
    set(third_party ${CMAKE_BINARY_DIR}/THIRD-PARTY.txt)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt.in ${third_party} @ONLY)

    install(TARGETS sampleconv RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${SAMPLECONV_LICENSE} ${third_party}
                  ${manual_text} DESTINATION .)
else()
    install(TARGETS sampleconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${SAMPLECONV_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${SAMPLECONV_LICENSE} ${SAMPLECONV_CHANGELOG}
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The changelog's latest entry is the version being built.
file(STRINGS ${SAMPLECONV_CHANGELOG} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^sampleconv \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "${SAMPLECONV_CHANGELOG} starts with '${changelog_head}', but the "
                        "version is ${PROJECT_VERSION}: add an entry for it")
endif()

# Packages.
set(CPACK_PACKAGE_NAME sampleconv)
set(CPACK_PACKAGE_VENDOR "sampleconv developers")
set(CPACK_PACKAGE_CONTACT "${SAMPLECONV_MAINTAINER}")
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
    # The zip holds its files at its top, no folder around them.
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
    else()
        message(STATUS "dpkg-shlibdeps is not installed (Debian package dpkg-dev): "
                       "a .deb made by cpack now has no Depends")
    endif()
    # Debian's machine-readable copyright file, made from LICENSE so that the
    # terms are written once: its copyright line, then the terms with each line
    # indented by a space and each empty line written as " .".
    file(READ ${SAMPLECONV_LICENSE} license_text)
    if(NOT license_text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
        message(FATAL_ERROR "${SAMPLECONV_LICENSE}: no 'Copyright (c) ...' line before the terms")
    endif()
    set(SAMPLECONV_COPYRIGHT ${CMAKE_MATCH_1})
    string(REPLACE "\n\n" "\n.\n" SAMPLECONV_LICENSE_TERMS " ${CMAKE_MATCH_2}")
    string(REPLACE "\n" "\n " SAMPLECONV_LICENSE_TERMS "${SAMPLECONV_LICENSE_TERMS}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                   ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
    # Read by DebianStage.cmake, which CPack runs just before it packs.
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStage.cmake)
    set(CPACK_SAMPLECONV_SOURCE_DIR ${PROJECT_SOURCE_DIR})
    set(CPACK_SAMPLECONV_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(CPACK_SAMPLECONV_DOCDIR ${CMAKE_INSTALL_DOCDIR})
    set(CPACK_SAMPLECONV_MANDIR ${CMAKE_INSTALL_MANDIR})
    set(CPACK_SAMPLECONV_COPYRIGHT ${CMAKE_BINARY_DIR}/debian/copyright)
    set(CPACK_SAMPLECONV_STRIP ${CMAKE_STRIP})
endif()

include(CPack)
