# Renders the manual page with every groff warning switched on and fails on
# any output, and on a missing section that readers look for.
#   cmake -DGROFF=groff -DMAN_PAGE=man/sampleconv.1 -P check_man_page.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${MAN_PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "groff on ${MAN_PAGE} (status ${status}):\n${out}${err}")
endif()

file(STRINGS ${MAN_PAGE} headings REGEX "^\\.SH ")
foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION "INPUT FORMAT" "OUTPUT FORMAT"
                         "EXIT STATUS" EXAMPLES)
    if(NOT ".SH ${section}" IN_LIST headings)
        message(FATAL_ERROR "${MAN_PAGE} has no section ${section}")
    endif()
endforeach()
