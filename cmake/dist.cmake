# The release in build/dist/: the installer corvane-<version>-setup.exe (NSIS) and
# the zip corvane-<version>.zip (the DLL, the README as the user guide, the change
# log and the licence). Both are part of every build, so that the tests find them.
set(CORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(CORVANE_SETUP ${CORVANE_DIST_DIR}/corvane-${CORVANE_VERSION}-setup.exe)
set(CORVANE_ZIP ${CORVANE_DIST_DIR}/corvane-${CORVANE_VERSION}.zip)
set(CORVANE_ZIP_FILES gen_corvane.dll README.md CHANGELOG.md LICENCE)

find_program(CORVANE_MAKENSIS makensis)
if(NOT CORVANE_MAKENSIS)
  message(FATAL_ERROR "makensis not found: install Debian's nsis (scripts/install-deps.sh does)")
endif()

# The uninstaller is a program of its own, which the installer carries.
set(CORVANE_UNINSTALLER ${CMAKE_BINARY_DIR}/dist-uninstaller/corvane-uninstall.exe)
set(nsis_sources ${CMAKE_SOURCE_DIR}/packaging/corvane.nsh)
add_custom_command(
  OUTPUT ${CORVANE_UNINSTALLER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist-uninstaller
  COMMAND ${CORVANE_MAKENSIS} -V2 -DVERSION=${CORVANE_VERSION} -DOUTFILE=${CORVANE_UNINSTALLER}
          ${CMAKE_SOURCE_DIR}/packaging/corvane-uninstall.nsi
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/corvane-uninstall.nsi ${nsis_sources}
  COMMENT "Making the uninstaller ${CORVANE_UNINSTALLER}"
  VERBATIM)

add_custom_command(
  OUTPUT ${CORVANE_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_DIST_DIR}
  COMMAND ${CORVANE_MAKENSIS} -V2 -DVERSION=${CORVANE_VERSION} -DDLL=$<TARGET_FILE:gen_corvane>
          -DUNINSTALLER_EXE=${CORVANE_UNINSTALLER} -DLICENCE=${CMAKE_SOURCE_DIR}/LICENCE -DOUTFILE=${CORVANE_SETUP}
          ${CMAKE_SOURCE_DIR}/packaging/corvane.nsi
  DEPENDS gen_corvane ${CORVANE_UNINSTALLER} ${CMAKE_SOURCE_DIR}/packaging/corvane.nsi ${nsis_sources}
          ${CMAKE_SOURCE_DIR}/LICENCE
  COMMENT "Making the installer ${CORVANE_SETUP}"
  VERBATIM)

# Every file of the zip carries the commit's time, so the zip is reproducible too.
set(stage ${CMAKE_BINARY_DIR}/dist-zip)
add_custom_command(
  OUTPUT ${CORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${CORVANE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:gen_corvane> ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENCE ${stage}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${CORVANE_ZIP} --format=zip
          "--mtime=${CORVANE_SOURCE_DATE_TIME}" ${CORVANE_ZIP_FILES}
  DEPENDS gen_corvane ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENCE
  COMMENT "Making the zip ${CORVANE_ZIP}"
  VERBATIM)

add_custom_target(dist ALL DEPENDS ${CORVANE_SETUP} ${CORVANE_ZIP})
