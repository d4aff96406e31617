# The selector's tests on Windows: built with the cross compiler and run
# under the emulator (Wine). GoogleTest comes from its sources, built with the
# same compiler, since no Windows build of it is installed. What needs the
# POSIX host (its services, the loader, the helpers, libvterm) stays out.

set(KUMO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KUMO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

kumo_tests(test_src app core catalog input actions config console platform platform/sim
           platform/win32 loader/win32)
add_executable(kumo_tests ${test_src})
target_link_libraries(kumo_tests PRIVATE kumo_sim kumo_selector kumo_loader_win32 kumo_win32
                      GTest::gtest GTest::gtest_main GTest::gmock kumo_warnings)

# The golden screens, read from the sources through the emulator's drive
# for the host's root.
target_compile_definitions(kumo_tests PRIVATE KUMO_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")

# What a program started through cmd reads from its command line.
add_executable(kumo_words_probe ${CMAKE_SOURCE_DIR}/tests/win32/words_probe.cpp)
target_link_libraries(kumo_words_probe PRIVATE shell32 kumo_warnings)
add_dependencies(kumo_tests kumo_words_probe)

# Wine keeps its prefix in the build directory, never in ~/.wine, and stays
# quiet. Discovery runs the tests at build time through the same emulator.
set(kumo_wine_prefix ${CMAKE_BINARY_DIR}/wine)
set_target_properties(kumo_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "env;WINEPREFIX=${kumo_wine_prefix};WINEDEBUG=-all;${CMAKE_CROSSCOMPILING_EMULATOR}")
# Wine's first start makes its prefix, which takes half a minute or more.
gtest_discover_tests(kumo_tests DISCOVERY_TIMEOUT 600 PROPERTIES FIXTURES_REQUIRED wineserver)

# One Wine server for the whole run. Each test is a process of its own, and
# a server that ends between two of them (3 s after its last client) costs
# the next one seconds, or its start ("recvmsg: Connection reset by peer").
find_program(KUMO_WINESERVER wineserver REQUIRED)
set(kumo_wine_env env WINEPREFIX=${kumo_wine_prefix} WINEDEBUG=-all)
# A server left from discovery or an earlier run is ended first (only
# waiting for it with -w would wait on a persistent one for good); the new
# one stays in the foreground, so it is started apart, with none of CTest's
# pipes.
add_test(NAME wineserver_start
         COMMAND ${kumo_wine_env} sh -c
                 "${KUMO_WINESERVER} -k; ${KUMO_WINESERVER} -w; ${KUMO_WINESERVER} -p60 </dev/null >/dev/null 2>&1 &")
# The server may not have come up (an old one still going down): the tests
# then start their own, which only costs time, so its absence is no failure.
add_test(NAME wineserver_stop COMMAND ${kumo_wine_env} sh -c "${KUMO_WINESERVER} -k || true")
set_tests_properties(wineserver_start PROPERTIES FIXTURES_SETUP wineserver)
set_tests_properties(wineserver_stop PROPERTIES FIXTURES_CLEANUP wineserver)

# kumo.exe end to end, in a console of Wine's driven in tmux, in the tests'
# one prefix (a prefix is 700 MB) with their one server; alone, since its
# sessions end processes by name (taskkill) and its waits are for a screen.
add_test(NAME e2e_windows
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/windows.sh ${CMAKE_BINARY_DIR}/bin
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_windows PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 900
                     FIXTURES_REQUIRED wineserver RUN_SERIAL TRUE
                     ENVIRONMENT "KUMO_E2E_WINEPREFIX=${kumo_wine_prefix}")
