# The Windows console host: its services, kumo-selector.exe and the loader
# kumo.exe. Included from CMakeLists.txt on Windows.

kumo_sources(win32_src platform/win32)
# In kumo_platform.
list(FILTER win32_src EXCLUDE REGEX "/(code_page_win32|wide_text)\\.cpp$")
add_library(kumo_win32 STATIC ${win32_src})
target_include_directories(kumo_win32 PUBLIC ${host_root})
# ntdll: every process has it loaded; it tells the selector its parent.
target_link_libraries(kumo_win32 PUBLIC kumo_platform ntdll PRIVATE kumo_warnings)

add_executable(kumo-selector src/selector/win32_main.cpp)
target_link_libraries(kumo-selector PRIVATE kumo_selector kumo_win32 kumo_warnings)
target_compile_definitions(kumo-selector PRIVATE KUMO_VERSION="${PROJECT_VERSION}")

# The loader's Windows pieces; what it shares with the POSIX one is the
# platform's.
file(GLOB loader_win32_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/loader/win32/*.cpp)
list(FILTER loader_win32_src EXCLUDE REGEX "(_test|/main)\\.cpp$")
add_library(kumo_loader_win32 STATIC ${loader_win32_src})
kumo_folder_root(loader_root loader)
target_include_directories(kumo_loader_win32 PUBLIC ${loader_root})
target_link_libraries(kumo_loader_win32 PUBLIC kumo_win32 PRIVATE kumo_warnings)
add_executable(kumo src/loader/win32/main.cpp)
target_link_libraries(kumo PRIVATE kumo_loader_win32 kumo_warnings)
target_link_options(kumo PRIVATE -municode)
target_compile_definitions(kumo PRIVATE KUMO_VERSION="${PROJECT_VERSION}")
add_dependencies(kumo kumo-selector)

# The floor that bench/wine_first_frame.py times kumo.exe against: a scan of
# the same files by the plainest Win32 calls.
add_executable(kumo_scan_floor bench/win32/scan_floor.cpp)
target_link_libraries(kumo_scan_floor PRIVATE kumo_warnings)
target_link_options(kumo_scan_floor PRIVATE -municode)
