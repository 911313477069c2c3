# The Windows installer, tavorin-<version>-win64.exe (CPack's NSIS generator; scripts/build-windows
# runs cpack after the build):
#   Program Files\Tavorin\tavorin.exe, tavorin-check.exe, Uninstall.exe
#   Program Files\Tavorin\daten\       the example sets (installer.nsh.in says what becomes of
#                                      them when installing again and when uninstalling)
#   the Start menu's "Tavorin" (for all users), and the uninstaller in Programs and Features
# The installer writes only the machine's keys (its uninstall entry and its own key), never the
# users' settings in HKEY_CURRENT_USER\Software\Quibex\Tavorin.
install(TARGETS tavorin tavorin-check RUNTIME DESTINATION .)

file(GLOB TAVORIN_EXAMPLE_SETS ${PROJECT_SOURCE_DIR}/examples/daten/*.ini)
set(TAVORIN_SETS_INSTALL "")
set(TAVORIN_SETS_UNINSTALL "")
foreach(set ${TAVORIN_EXAMPLE_SETS})
    get_filename_component(name ${set} NAME)
    string(APPEND TAVORIN_SETS_INSTALL "  File \"${set}\"\n")
    string(APPEND TAVORIN_SETS_UNINSTALL "  !insertmacro TavorinRemoveIfUnchanged \"${set}\" \"${name}\"\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsh.in generated/installer.nsh @ONLY)
set(TAVORIN_INSTALLER_NSH ${CMAKE_CURRENT_BINARY_DIR}/generated/installer.nsh)

set(CPACK_GENERATOR NSIS)
# The values reach the NSIS script as written here, quotes and backslashes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME Tavorin)
set(CPACK_PACKAGE_VENDOR Quibex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME tavorin-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tavorin)
# The installer's own key, Software\Quibex\<this>, is written and removed whole: it must never
# be the users' settings key, Software\Quibex\Tavorin, should it land in HKEY_CURRENT_USER.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tavorin-Installation)
set(CPACK_PACKAGE_EXECUTABLES tavorin Tavorin)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Tavorin)
set(CPACK_NSIS_DISPLAY_NAME Tavorin)
set(CPACK_NSIS_INSTALLED_ICON_NAME tavorin.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/tavorin.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_LIST_DIR}/tavorin.ico)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for a 64-bit program: the machine's own Program Files and registry, no
# 32-bit view of either (nor a 32-bit Wine to test it).
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n!include \"${TAVORIN_INSTALLER_NSH}\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro TavorinInstall")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro TavorinUninstall")
include(CPack)
