# Renders the manual page as plain text for a reader on Windows: no bold or
# underline by overstriking, no terminal escapes, CR LF line ends.
#   cmake -DGROFF=groff -DMAN_PAGE=man/sampleconv.1 -DOUTPUT=manual.txt -P render_manual.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-o -P-u ${MAN_PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff on ${MAN_PAGE} (status ${status}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
