# The selector's tests on Windows: built with the cross compiler and run
# under the emulator (Wine). GoogleTest comes from its sources, built with the
# same compiler, since no Windows build of it is installed. What needs the
# POSIX host (its services, the loader, the helpers, libvterm) stays out.

set(KUMO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KUMO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

kumo_tests(test_src core catalog input actions config console platform platform/sim)
add_executable(kumo_tests ${test_src})
target_link_libraries(kumo_tests PRIVATE kumo_sim kumo_selector GTest::gtest GTest::gtest_main
                      GTest::gmock kumo_warnings)

# Wine keeps its prefix in the build directory, never in ~/.wine, and stays
# quiet. Discovery runs the tests at build time through the same emulator.
set(kumo_wine_prefix ${CMAKE_BINARY_DIR}/wine)
set_target_properties(kumo_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "env;WINEPREFIX=${kumo_wine_prefix};WINEDEBUG=-all;${CMAKE_CROSSCOMPILING_EMULATOR}")
# Wine's first start makes its prefix, which takes half a minute or more.
gtest_discover_tests(kumo_tests DISCOVERY_TIMEOUT 600)
