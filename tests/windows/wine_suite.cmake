# The test suite of the Windows build: the native test programs of the
# native build (build/default by default) drive sampleconv.exe under Wine.
# The windows preset includes this file right after project(); the native
# build must have been built first.
enable_testing()

find_program(SAMPLECONV_WINE wine REQUIRED)
find_program(SAMPLECONV_WINEBOOT wineboot REQUIRED)
set(SAMPLECONV_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build/default"
    CACHE PATH "Native build whose test programs run the Windows program under Wine")
set(SAMPLECONV_E2E_TESTS "${SAMPLECONV_NATIVE_BUILD}/tests/e2e/e2e_tests"
    CACHE FILEPATH "Native end-to-end test program, run against sampleconv.exe")
set(SAMPLECONV_WINDOWS_TESTS "${SAMPLECONV_NATIVE_BUILD}/tests/windows/windows_tests"
    CACHE FILEPATH "Native program of the Windows-only cases")

# A throwaway Wine prefix of this build tree keeps the user's own untouched.
set(wine_environment
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEDEBUG=-all"
    # No Mono or Gecko download prompt while the prefix is made.
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "SAMPLECONV_UNDER_TEST=$<TARGET_FILE:sampleconv>"
    "SAMPLECONV_LAUNCHER=${SAMPLECONV_WINE}")

# Making the prefix prints to standard error; done once up front so no case
# sees it.
add_test(NAME wine_prefix
         COMMAND sh -c "test -f \"$WINEPREFIX/system.reg\" || \"$0\" -i" ${SAMPLECONV_WINEBOOT})
set_tests_properties(wine_prefix PROPERTIES
    ENVIRONMENT "${wine_environment}" FIXTURES_SETUP wine_prefix)

add_test(NAME e2e_under_wine COMMAND ${SAMPLECONV_E2E_TESTS})
add_test(NAME windows_cases COMMAND ${SAMPLECONV_WINDOWS_TESTS})
set_tests_properties(e2e_under_wine windows_cases PROPERTIES
    ENVIRONMENT "${wine_environment}" FIXTURES_REQUIRED wine_prefix TIMEOUT 600)
