# The installed layout: the loader in bin/, the selector and the helpers in
# libexec/kumo/, the man pages, and the examples and the colour file in
# share/kumo/. The loader reaches libexec/kumo/ from its own directory, so
# the installed tree works under any prefix, moved or not.
include(GNUInstallDirs)
set(kumo_helper_dir ${CMAKE_INSTALL_LIBEXECDIR}/kumo)
set(kumo_data_dir ${CMAKE_INSTALL_DATADIR}/kumo)

file(RELATIVE_PATH kumo_helpers_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kumo)
target_compile_definitions(kumo_loader PRIVATE KUMO_HELPERS_FROM_BIN="${kumo_helpers_from_bin}")

install(TARGETS kumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kumo-selector kumo-view kumo-edit kumo-utf8-out RUNTIME DESTINATION ${kumo_helper_dir})
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/kumo-cmd DESTINATION ${kumo_helper_dir})
install(FILES docs/man/kumo.1 docs/man/kumo-cmd.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES examples/QX.DEF DESTINATION ${kumo_data_dir})
install(DIRECTORY examples/ DESTINATION ${kumo_data_dir}/examples)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows these pictures by relative links.
install(DIRECTORY docs/pictures DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")

# Without QXDEF the selector reads QX.DEF beside itself: a link there to the
# shared colour file keeps that rule in the installed layout.
file(RELATIVE_PATH kumo_qxdef_from_helpers ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kumo
     ${CMAKE_INSTALL_FULL_DATADIR}/kumo/QX.DEF)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${kumo_helper_dir}/QX.DEF\")
  message(STATUS \"Installing: \${link} -> ${kumo_qxdef_from_helpers}\")
  file(CREATE_LINK \"${kumo_qxdef_from_helpers}\" \"\${link}\" SYMBOLIC)
")
