# Gives the tree that `cmake --install` staged for the .deb Debian's layout;
# CPack runs this file just before it packs (CPACK_PRE_BUILD_SCRIPTS):
# - the manual pages and the changelog compressed, as policy wants them;
# - the licence as the machine-readable /usr/share/doc/PACKAGE/copyright,
#   in place of LICENSE, since a package carries its terms there once;
# - the program without the compiler's notes, as Debian's own tools strip it.
# `cmake --install` itself keeps the plain files.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_SAMPLECONV_DOCDIR})

file(GLOB pages ${root}/${CPACK_SAMPLECONV_MANDIR}/man*/*.[1-9])
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
    # -n keeps name and time out of the header, so the package is reproducible.
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${file}: ${status}")
    endif()
endforeach()

file(REMOVE ${doc}/LICENSE)
file(COPY_FILE ${CPACK_SAMPLECONV_COPYRIGHT} ${doc}/copyright)

execute_process(COMMAND ${CPACK_SAMPLECONV_STRIP} --remove-section=.comment
                        --remove-section=.note ${root}/${CPACK_SAMPLECONV_BINDIR}/sampleconv
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_SAMPLECONV_STRIP} on sampleconv: ${status}")
endif()
