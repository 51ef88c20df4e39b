# What `cmake --install` puts under the prefix, and the Debian package made of it (scripts/package).
# The game finds its files from the executable: <prefix>/bin/coil reads <prefix>/share/coil.
include(GNUInstallDirs)
set(COIL_APP_ID org.coilgame.Coil)
set(COIL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS coil RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${COIL_ASSET_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/coil)
install(FILES ${COIL_PACKAGING}/${COIL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${COIL_PACKAGING}/${COIL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${COIL_PACKAGING}/coil.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ${COIL_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME coil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snake arena game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a snake around an arena full of others, eat to grow, and make\nthe others run into you. Plays with a mouse, a touch screen or a gamepad.")
set(CPACK_PACKAGE_CONTACT "The Coil developers <coil@coilgame.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies are read from what the executable links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no link names them: the GL driver, and what the crash message box
# draws with (zenity under Wayland, the core X fonts under X11).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, zenity | xfonts-base")
set(CPACK_STRIP_FILES OFF)  # symbols make the crash report's stack readable
include(CPack)
