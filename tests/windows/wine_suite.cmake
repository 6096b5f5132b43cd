# The test suite of the Windows build: the test programs of a native build
# (SAMPLECONV_NATIVE_BUILD) drive sampleconv.exe under Wine. The top-level
# CMakeLists.txt includes this file when SAMPLECONV_WINE_TESTS is on; the
# native build must have been built first.
if(NOT WIN32)
    message(FATAL_ERROR "SAMPLECONV_WINE_TESTS runs the Windows program under Wine; "
                        "configure the cross build for it (cmake --preset windows)")
endif()

find_program(SAMPLECONV_WINE wine)
find_program(SAMPLECONV_WINEBOOT wineboot)
if(NOT SAMPLECONV_WINE OR NOT SAMPLECONV_WINEBOOT)
    message(FATAL_ERROR "SAMPLECONV_WINE_TESTS: wine is not installed (Debian: "
                        "dpkg --add-architecture i386, then the packages wine and wine32:i386); "
                        "install it or configure with -DSAMPLECONV_WINE_TESTS=OFF")
endif()

set(SAMPLECONV_NATIVE_BUILD "" CACHE PATH
    "Native build tree whose test programs run the Windows program under Wine")
if(NOT SAMPLECONV_NATIVE_BUILD)
    message(FATAL_ERROR "SAMPLECONV_WINE_TESTS: set SAMPLECONV_NATIVE_BUILD to a native build "
                        "tree whose tests are built (the windows preset names build/default)")
endif()
set(native_e2e_tests ${SAMPLECONV_NATIVE_BUILD}/tests/e2e/e2e_tests)
set(native_windows_tests ${SAMPLECONV_NATIVE_BUILD}/tests/windows/windows_tests)
foreach(program IN ITEMS ${native_e2e_tests} ${native_windows_tests})
    if(NOT EXISTS ${program})
        message(FATAL_ERROR "SAMPLECONV_WINE_TESTS: ${program} does not exist; build the native "
                            "tree first (cmake --workflow --preset default) or point "
                            "SAMPLECONV_NATIVE_BUILD at another native build")
    endif()
endforeach()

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

add_test(NAME e2e_under_wine COMMAND ${native_e2e_tests})
add_test(NAME windows_cases COMMAND ${native_windows_tests})
set_tests_properties(e2e_under_wine windows_cases PROPERTIES
    ENVIRONMENT "${wine_environment}" FIXTURES_REQUIRED wine_prefix TIMEOUT 600)
