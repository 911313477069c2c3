# Installed layout (prefix /usr):
#   lib/tavorin/tavorin        the program; its directory is the program directory
#   lib/tavorin/module/tavorin-session.so  the remote desktop sessions' module, which the
#                              program loads from its program directory at the first session
#   lib/tavorin/daten  ->      /etc/tavorin, the administrators' sets (configuration files)
#   bin/tavorin        ->      ../lib/tavorin/tavorin
#   lib/tavorin/tavorin-check  the administrators' check, beside the program so that it finds the
#   bin/tavorin-check  ->      ../lib/tavorin/tavorin-check   same sets
#   share/applications, share/icons/hicolor/scalable/apps, share/metainfo, share/man/man1 and
#   man5 (tavorin.ini(5): the sets' format)
#   share/doc/tavorin          copyright, changelog, the example sets under examples/
# With another prefix the sets lie in <prefix>/etc/tavorin. The places are worked out when
# installing, so `cmake --install build --prefix /usr` gets /etc whatever the build's prefix.
include(GNUInstallDirs)

set(TAVORIN_DIST ${CMAKE_CURRENT_LIST_DIR})
execute_process(COMMAND date -u -R -d "${TAVORIN_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TAVORIN_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${TAVORIN_DIST}/de.quibex.tavorin.metainfo.xml.in
               dist/de.quibex.tavorin.metainfo.xml @ONLY)
configure_file(${TAVORIN_DIST}/changelog.in dist/changelog @ONLY)
set(TAVORIN_MANPAGES tavorin.1 tavorin-check.1 tavorin.ini.5)
foreach(page ${TAVORIN_MANPAGES})
    configure_file(${TAVORIN_DIST}/${page}.in dist/${page} @ONLY)
endforeach()
# Debian wants them compressed, without a time stamp in the gzip header.
foreach(doc ${TAVORIN_MANPAGES} changelog)
    add_custom_command(OUTPUT dist/${doc}.gz
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_BINARY_DIR}/dist/${doc}
                ${CMAKE_CURRENT_BINARY_DIR}/dist/${doc}.gz
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/dist/${doc} VERBATIM)
endforeach()
add_custom_target(tavorin_docs ALL DEPENDS dist/tavorin.1.gz dist/tavorin-check.1.gz
                  dist/tavorin.ini.5.gz dist/changelog.gz)

install(TARGETS tavorin tavorin-check RUNTIME DESTINATION lib/tavorin)
if(TARGET tavorin-session)
    install(TARGETS tavorin-session LIBRARY DESTINATION lib/tavorin/module)
endif()
install(FILES ${TAVORIN_DIST}/de.quibex.tavorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVORIN_DIST}/tavorin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/de.quibex.tavorin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/tavorin.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/dist/tavorin-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/tavorin.ini.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${TAVORIN_DIST}/copyright ${CMAKE_CURRENT_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavorin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/daten/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavorin/examples)

# The links and the sets' folder, whose place depends on the prefix given when installing.
install(CODE "set(TAVORIN_DIST_DIR \"${TAVORIN_DIST}\")")
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(_etc "/etc/tavorin")
    else()
        set(_etc "${CMAKE_INSTALL_PREFIX}/etc/tavorin")
    endif()
    set(_root "$ENV{DESTDIR}")
    file(INSTALL "${TAVORIN_DIST_DIR}/tavorin.ini" DESTINATION "${_etc}")
    foreach(_link "${CMAKE_INSTALL_PREFIX}/bin/tavorin" "${CMAKE_INSTALL_PREFIX}/bin/tavorin-check"
                  "${CMAKE_INSTALL_PREFIX}/lib/tavorin/daten")
        file(REMOVE "${_root}${_link}")
    endforeach()
    file(MAKE_DIRECTORY "${_root}${CMAKE_INSTALL_PREFIX}/bin")
    foreach(_program tavorin tavorin-check)
        message(STATUS "Installing: ${_root}${CMAKE_INSTALL_PREFIX}/bin/${_program} -> ../lib/tavorin/${_program}")
        file(CREATE_LINK "../lib/tavorin/${_program}" "${_root}${CMAKE_INSTALL_PREFIX}/bin/${_program}"
             SYMBOLIC)
    endforeach()
    message(STATUS "Installing: ${_root}${CMAKE_INSTALL_PREFIX}/lib/tavorin/daten -> ${_etc}")
    file(CREATE_LINK "${_etc}" "${_root}${CMAKE_INSTALL_PREFIX}/lib/tavorin/daten" SYMBOLIC)
]])

# cpack -G DEB, run in the build folder: tavorin_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quibex)
set(CPACK_PACKAGE_CONTACT "Quibex IT <tavorin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Programmstarter mit Baumansicht")
set(CPACK_PACKAGE_DESCRIPTION "Tavorin zeigt am rechten Bildschirmrand einen Baum von Einträgen,
die ein Administrator in INI-Dateien unter /etc/tavorin vorbereitet; ein Klick
startet ein Programm, öffnet ein Dokument, einen Ordner oder eine Webadresse.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# German texts in Qt's own dialogs; ping for F10 in the host box; Qt's Wayland plugin for a
# Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "freerdp2-x11, xdg-utils, x-terminal-emulator | xterm, \
iputils-ping, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/dist/conffiles "/etc/tavorin/tavorin.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/dist/conffiles)
include(CPack)
