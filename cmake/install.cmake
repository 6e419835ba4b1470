# Install rules and the packages.
#
# On Linux `cmake --install` puts the two programs in bin/, their man pages
# (gzipped, as Debian keeps them) in share/man/man1/, the README with its
# picture, the licence, the changelog and the example board in
# share/doc/uploads/, and the systemd units of the nightly run in
# lib/systemd/system/. The Debian package (debian/) is built from this
# install, with the copyright and changelog debhelper installs itself.
#
# The Windows build installs what a sysop copies next to the board: the two
# programs, an UPLOADS.CNF to edit, the README, the copyright and the
# licence, the man pages as HTML pages and the example board, side by side;
# `cpack` makes the zip of them, all in one folder named for the version
# (uploads-<version>-win64), which the README names. Neither gets a file of
# the other's.
include(GNUInstallDirs)

# The example board as it ships, never a list written by a run.
function(uploads_install_example destination)
  install(FILES example/UPLOADS.CNF DESTINATION ${destination})
  install(FILES example/lists/FILES.3 example/lists/SIZE.3 DESTINATION ${destination}/lists)
  install(FILES example/pcb/PCBOARD.DAT DESTINATION ${destination}/pcb)
endfunction()

set(CPACK_PACKAGE_NAME uploads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "uploads maintainers")
set(CPACK_PACKAGE_CONTACT "uploads maintainers <maintainers@users.noreply.c-seed-a3a491cb.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list of today's uploads for a DOS-era bulletin board")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS uploads uploads-view RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  # What the programs hold of the toolchain's libraries, and the licence
  # under the name Windows opens.
  install(FILES dist/windows/copyright.txt DESTINATION .)
  if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  endif()
  # The sysop's copy to edit, with the board's paths as Windows gives them.
  install(FILES dist/windows/UPLOADS.CNF DESTINATION .)
  # The man pages as pages a browser shows (mandoc puts the style inline).
  find_program(UPLOADS_MANDOC mandoc REQUIRED)
  set(uploads_pages "")
  foreach(page uploads uploads-view)
    set(html ${CMAKE_BINARY_DIR}/html/${page}.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/html
      COMMAND ${UPLOADS_MANDOC} -T html -W warning,stop ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${html}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1)
    list(APPEND uploads_pages ${html})
  endforeach()
  add_custom_target(uploads_html_pages ALL DEPENDS ${uploads_pages})
  install(FILES ${uploads_pages} DESTINATION .)
  uploads_install_example(example)

  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

install(TARGETS uploads uploads-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# gzip -9n: no name and no time stamp inside, so the same page makes the same
# bytes on every build.
find_program(UPLOADS_GZIP gzip REQUIRED)
set(uploads_gzipped "")
foreach(source man/uploads.1 man/uploads-view.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/gz/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
    COMMAND ${UPLOADS_GZIP} -9nf ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND uploads_gzipped ${copy}.gz)
endforeach()
add_custom_target(uploads_gzipped ALL DEPENDS ${uploads_gzipped})

install(FILES ${CMAKE_BINARY_DIR}/gz/uploads.1.gz ${CMAKE_BINARY_DIR}/gz/uploads-view.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE ${CMAKE_BINARY_DIR}/gz/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's picture, where its link looks.
install(FILES docs/uploads-view-html.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
uploads_install_example(${CMAKE_INSTALL_DOCDIR}/example)

# The systemd units of the nightly run, naming the program where this install
# puts it: the path is filled in as the files are installed, so the package
# (built for /usr) and an install into /usr/local each name their own. They
# are installed, never enabled.
set(UPLOADS_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Where the systemd units go, under the prefix")
install(CODE "
  set(stage \"${CMAKE_BINARY_DIR}/systemd/\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(UPLOADS_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/uploads\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/systemd/uploads@.service.in\" \"\${stage}/uploads@.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${UPLOADS_SYSTEMD_UNIT_DIR}\" TYPE FILE
       FILES \"\${stage}/uploads@.service\" \"${PROJECT_SOURCE_DIR}/dist/systemd/uploads@.timer\")
")
