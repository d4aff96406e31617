# `cpack` in the build directory makes the .debs of the installed layout:
# kumo (the default component) and, where it is built, kumo-window (the
# component window), which needs SDL2, libvterm and Unifont where kumo does
# not. Their libraries' packages come from dpkg-shlibdeps; kumo recommends
# SDL2 (loaded only when the audio device opens) and Wine (behind
# kumo-cmd), since it runs without either: the beep is then the terminal
# bell, and batch files need another COMSPEC.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The address is a setting: a distributor sets its own (-DKUMO_MAINTAINER=...).
set(KUMO_MAINTAINER "kumo developers <kumo@example.org>" CACHE STRING "the package's maintainer")
set(CPACK_PACKAGE_CONTACT "${KUMO_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Each package's description starts with its own summary line: CPack would
# put one summary for all first.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME kumo)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "libsdl2-2.0-0, wine")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS "less")
string(CONCAT CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
       "full-screen batch-file selector with the PC-98 text screen\n"
       "kumo lists the *.bat files of a directory with the comment of each\n"
       "file's first line and runs, views, edits, creates, renames and deletes\n"
       "them, on the NEC PC-98's text screen, key codes and Shift_JIS texts,\n"
       "in today's terminals.")
if(KUMO_WINDOW_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME kumo-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
  # The loader it starts, of the same build; the glyphs it draws.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "kumo (= ${PROJECT_VERSION}), unifont")
  string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
         "kumo in a window with the PC-98's look, keys and sound\n"
         "kumo-window is a small terminal made for the kumo selector: an SDL2\n"
         "window of 640 x 400 pixels at whole scales, drawn with GNU Unifont as\n"
         "the PC-98 draws its text screen, with every PC-98 key and modifier on\n"
         "any keyboard and the machine's beep. `kumo --window` runs a session in\n"
         "it.")
endif()
include(CPack)
