# The game as a package: its notices, its install tree, and its build inside another project.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME Packaging.NoticesCoverWhatTheBuildCarries
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_notices.py ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(Packaging.NoticesCoverWhatTheBuildCarries PROPERTIES LABELS packaging)
endif()
add_test(NAME Packaging.InstallTreeRunsFromItsPrefix
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_tree.sh ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-tree)
set_tests_properties(Packaging.InstallTreeRunsFromItsPrefix PROPERTIES LABELS packaging)
# A whole build of the game, plain, whatever this build's flags: once, in the plain builds.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_test(NAME Packaging.BuildsAsASubproject
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/subproject.sh ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/subproject)
  # The longest test, so it starts first.
  set_tests_properties(Packaging.BuildsAsASubproject PROPERTIES LABELS packaging TIMEOUT 1500 COST 1000)
endif()

# The desktop entry and the AppStream metainfo, through Debian's validators where they are.
find_program(COIL_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(COIL_APPSTREAMCLI appstreamcli)
if(COIL_DESKTOP_FILE_VALIDATE AND COIL_APPSTREAMCLI)
  add_test(NAME Packaging.DesktopEntryAndMetainfoValidate
    COMMAND sh -c "\"$0\" \"$2\" && \"$1\" validate --no-net \"$3\""
            ${COIL_DESKTOP_FILE_VALIDATE} ${COIL_APPSTREAMCLI}
            ${PROJECT_SOURCE_DIR}/packaging/org.coilgame.Coil.desktop
            ${PROJECT_SOURCE_DIR}/packaging/org.coilgame.Coil.metainfo.xml)
  set_tests_properties(Packaging.DesktopEntryAndMetainfoValidate PROPERTIES LABELS packaging)
endif()

# The game folders keep to their floors, and platform/ to itself.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME House.GameFoldersIncludeOnlyTheFloorsBelow
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-floors ${PROJECT_SOURCE_DIR})
set_tests_properties(House.GameFoldersIncludeOnlyTheFloorsBelow PROPERTIES LABELS house)
