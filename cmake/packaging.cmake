# Installing thermolog and its Debian package (packaging/build-deb.sh builds it; the README tells how).
#
# One package, "thermolog", carries both programs: they come from one source and one version, share
# the simulator, the launcher, the first configuration and the formats of their files, and they
# differ in the instrument chain as much as in the language, so a site picks the program by its
# instruments and may need either. Installed under /usr:
#   bin/thermolog-pl, bin/thermolog-en, bin/thermolog-sim      the programs
#   bin/thermolog-start                                        the launcher of the desktop entries
#   share/thermolog/config.nexo                                the first configuration of a user
#   share/applications/thermolog-{pl,en}.desktop, share/icons/hicolor/...
#   share/doc/thermolog/, share/man/man1/                      README.Debian, the user guide, manual pages
include(GNUInstallDirs)

set(THERMOLOG_PACKAGE_CONTACT "thermolog developers <thermolog@example.org>"
    CACHE STRING "Maintainer of the Debian package")

set(thermolog_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(thermolog_pkg_out ${CMAKE_BINARY_DIR}/packaging)
set(thermolog_pkg_files)

# The first config.nexo comes from the same script as the demonstration's, so there is one source.
add_custom_command(OUTPUT ${thermolog_pkg_out}/config.nexo
  COMMAND ${CMAKE_COMMAND} -E make_directory ${thermolog_pkg_out}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/demo/write-config.sh ${thermolog_pkg_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo/write-config.sh
  COMMENT "Writing the packaged config.nexo")
list(APPEND thermolog_pkg_files ${thermolog_pkg_out}/config.nexo)

# Debian wants the package's changelog compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${thermolog_pkg_out}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${thermolog_pkg_out}
  COMMAND gzip -9 -n -c ${thermolog_pkg_src}/changelog > ${thermolog_pkg_out}/changelog.Debian.gz
  DEPENDS ${thermolog_pkg_src}/changelog
  COMMENT "Compressing the Debian changelog")
list(APPEND thermolog_pkg_files ${thermolog_pkg_out}/changelog.Debian.gz)

# Manual pages, compressed as Debian wants them; thermolog-pl's page points to thermolog-en's.
foreach(page thermolog-en thermolog-pl thermolog-start thermolog-sim)
  set(gz ${thermolog_pkg_out}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${thermolog_pkg_out}/man
    COMMAND gzip -9 -n -c ${thermolog_pkg_src}/man/${page}.1 > ${gz}
    DEPENDS ${thermolog_pkg_src}/man/${page}.1
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND thermolog_pkg_files ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Fixed-size icons for the menus and docks that do not draw SVG; rendered from the SVG, which stays
# the one drawing. Without rsvg-convert the package carries the scalable icons only.
find_program(THERMOLOG_RSVG_CONVERT rsvg-convert)
set(thermolog_icon_sizes 16 24 32 48 64 128 256)
if(NOT THERMOLOG_RSVG_CONVERT)
  message(STATUS "rsvg-convert (librsvg2-bin) not found: the package will carry SVG icons only")
endif()
foreach(e pl en)
  install(FILES ${thermolog_pkg_src}/icons/thermolog-${e}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(THERMOLOG_RSVG_CONVERT)
    foreach(s ${thermolog_icon_sizes})
      set(png ${thermolog_pkg_out}/icons/${s}x${s}/thermolog-${e}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${thermolog_pkg_out}/icons/${s}x${s}
        COMMAND ${THERMOLOG_RSVG_CONVERT} -w ${s} -h ${s} -o ${png} ${thermolog_pkg_src}/icons/thermolog-${e}.svg
        DEPENDS ${thermolog_pkg_src}/icons/thermolog-${e}.svg
        COMMENT "Rendering thermolog-${e}.png at ${s}x${s}")
      list(APPEND thermolog_pkg_files ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps)
    endforeach()
  endif()
  install(FILES ${thermolog_pkg_src}/thermolog-${e}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()

add_custom_target(thermolog-package-files ALL DEPENDS ${thermolog_pkg_files})

install(TARGETS thermolog-pl thermolog-en thermolog-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${thermolog_pkg_src}/thermolog-start DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${thermolog_pkg_out}/config.nexo DESTINATION ${CMAKE_INSTALL_DATADIR}/thermolog)
set(thermolog_doc ${CMAKE_INSTALL_DATADIR}/doc/thermolog)
install(FILES ${thermolog_pkg_src}/README.Debian ${thermolog_pkg_src}/copyright
              ${thermolog_pkg_out}/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${thermolog_doc})
# The guide's pictures and the pages it links to, where its links expect them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION ${thermolog_doc}/docs
        OPTIONAL FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/docs/ARCHITECTURE.md DESTINATION ${thermolog_doc}/docs)

# Packaging needs only the programs, the simulator and the files above, not every test program.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME thermolog)
set(CPACK_PACKAGE_VENDOR "thermolog developers")
set(CPACK_PACKAGE_CONTACT ${THERMOLOG_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt 6 and QCustomPlot runtime packages are found from the libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for Arial's metrics, which Liberation Sans has; without it they make room
# for a wider font. CPack puts the libraries' packages found above after it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
# The launcher shows its refusals on the desktop with notify-send when it is there; Qt's own Polish
# texts (open, save and print dialogs of thermolog-pl) come with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin, qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multichannel temperature logger for serial thermometers")
# CPack puts the summary first and marks the empty line; the lines stay as short as Debian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Records the temperatures of up to nine measuring points of a heated
process from digital thermometers on a serial line, draws them in a time
chart, raises alarms, marks the process start and end, and writes a
tab-separated log that can be opened again and printed.

Two programs: thermolog-pl (Polish texts, nine meters at bus addresses
01 to 09) and thermolog-en (English texts, one meter behind a channel
switch), and thermolog-sim, a simulator of the instruments on a
pseudo-terminal. The menu entries start each program in a folder of the
user's own (~/thermolog-pl, ~/thermolog-en) through thermolog-start.")
include(CPack)
