# The POSIX host: its services, the selector and loader programs, the helpers,
# and their installation. Included from CMakeLists.txt on every
# host but Windows.

# The POSIX host's services (the DOS layer over host directories, terminal).
kumo_sources(posix_src platform/posix)
list(FILTER posix_src EXCLUDE REGEX "/code_page_iconv\\.cpp$")  # in kumo_platform
add_library(kumo_posix STATIC ${posix_src} src/platform/dos_types.h)
set_target_properties(kumo_posix PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(kumo_posix PUBLIC ${host_root})
target_link_libraries(kumo_posix PUBLIC kumo_platform PRIVATE kumo_warnings)
# Sound from an audio device through SDL2 where it is installed; without it
# (or with -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON) the host still builds and
# rings the terminal bell. pkg-config first: a CMake package file that does
# not fit the prefix it is found under stops the configuration.
if(NOT CMAKE_DISABLE_FIND_PACKAGE_SDL2)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
  endif()
  if(TARGET PkgConfig::SDL2)
    set(kumo_sdl2 PkgConfig::SDL2)
  else()
    find_package(SDL2 CONFIG QUIET)
    if(TARGET SDL2::SDL2)
      set(kumo_sdl2 SDL2::SDL2)
    endif()
  endif()
endif()
if(kumo_sdl2)
  # Headers only: the library is loaded when the device is opened, so that
  # it costs a selector start nothing.
  target_include_directories(kumo_posix PRIVATE
                             $<TARGET_PROPERTY:${kumo_sdl2},INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(kumo_posix PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(kumo_posix PRIVATE KUMO_HAVE_SDL2)
else()
  message(STATUS "SDL2 not found: the POSIX host sounds the terminal bell only")
endif()

add_executable(kumo-selector src/selector/posix_main.cpp)
target_link_libraries(kumo-selector PRIVATE kumo_selector kumo_posix kumo_warnings)
# The C++ runtime linked in: every start of the loader and the selector
# would otherwise map and relocate libstdc++, libgcc_s and libm first. The
# sanitizers bring their own runtime, which wants the shared one.
set(kumo_static_runtime $<$<NOT:$<OR:$<BOOL:${KUMO_SANITIZE}>,$<BOOL:${KUMO_FUZZ}>>>:-static-libstdc++
                        -static-libgcc>)
target_link_options(kumo-selector PRIVATE ${kumo_static_runtime})
# The loader's pieces, and the loader program.
kumo_sources(loader_src loader/posix)
add_library(kumo_loader STATIC ${loader_src} src/platform/dos_types.h)
set_target_properties(kumo_loader PROPERTIES LINKER_LANGUAGE CXX)
kumo_folder_root(loader_root loader)
target_include_directories(kumo_loader PUBLIC ${loader_root})
target_link_libraries(kumo_loader PUBLIC kumo_posix PRIVATE kumo_warnings)
add_executable(kumo src/loader/posix/main.cpp)
target_link_libraries(kumo PRIVATE kumo_loader kumo_warnings)
target_link_options(kumo PRIVATE ${kumo_static_runtime})
add_dependencies(kumo kumo-selector)
target_compile_definitions(kumo PRIVATE KUMO_VERSION="${PROJECT_VERSION}")
target_compile_definitions(kumo-selector PRIVATE KUMO_VERSION="${PROJECT_VERSION}")
# The COMSPEC bridge that runs batch files through Wine's cmd.
configure_file(src/loader/kumo-cmd ${CMAKE_BINARY_DIR}/bin/kumo-cmd @ONLY)
add_subdirectory(src/helpers/posix)
add_dependencies(kumo kumo-edit kumo-view kumo-utf8-out)

include(cmake/install.cmake)
