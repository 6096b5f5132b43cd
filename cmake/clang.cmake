# Debian's clang of the version in clang-version beside this file, the one
# place that names it: the CI steps install that version (and its
# clang-tidy and clang-format) from the same file.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/clang-version SAMPLECONV_CLANG_VERSION LIMIT_COUNT 1)
if(NOT SAMPLECONV_CLANG_VERSION MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_DIR}/clang-version holds "
                        "'${SAMPLECONV_CLANG_VERSION}', not a clang version such as 14")
endif()
set(CMAKE_CXX_COMPILER clang++-${SAMPLECONV_CLANG_VERSION})
