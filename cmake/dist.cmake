# The release in build/dist/: the installer corvane-<version>-setup.exe (NSIS) and
# the zip corvane-<version>.zip (the DLL, the user's part of the README, the change
# log and the licence, as .txt). Both are part of every build, so that the tests
# find them.
set(CORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(CORVANE_SETUP ${CORVANE_DIST_DIR}/corvane-${CORVANE_VERSION}-setup.exe)
set(CORVANE_ZIP ${CORVANE_DIST_DIR}/corvane-${CORVANE_VERSION}.zip)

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

find_program(CORVANE_ZIP_PROGRAM zip)
if(NOT CORVANE_ZIP_PROGRAM)
  message(FATAL_ERROR "zip not found: install Debian's zip (scripts/install-deps.sh does)")
endif()
# The zip's bytes follow from the commit alone (cmake/zip_release.cmake).
add_custom_command(
  OUTPUT ${CORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:gen_corvane> -DSRC=${CMAKE_SOURCE_DIR}
          -DSTAGE=${CMAKE_BINARY_DIR}/dist-zip -DZIP=${CORVANE_ZIP} -DEPOCH=${CORVANE_SOURCE_DATE_EPOCH}
          -DZIP_PROGRAM=${CORVANE_ZIP_PROGRAM} -P ${CMAKE_SOURCE_DIR}/cmake/zip_release.cmake
  DEPENDS gen_corvane ${CMAKE_SOURCE_DIR}/cmake/zip_release.cmake ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.cmake ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENCE
  COMMENT "Making the zip ${CORVANE_ZIP}"
  VERBATIM)

add_custom_target(dist ALL DEPENDS ${CORVANE_SETUP} ${CORVANE_ZIP})

# The kit for plug-in authors, corvane-prefs-kit-<version>.zip (cmake/zip_kit.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/kit_files.cmake)
corvane_kit_files(${CMAKE_SOURCE_DIR} kit_files)
corvane_kit_top_files(${CMAKE_SOURCE_DIR} kit_top_files)
list(APPEND kit_files ${kit_top_files})
corvane_kit_guide(${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/kit-guide.md kit_guide_files)
list(APPEND kit_files ${kit_guide_files})
list(TRANSFORM kit_files PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE kit_paths)
set(CORVANE_KIT_TOP corvane-prefs-kit-${CORVANE_VERSION})
set(CORVANE_KIT_ZIP ${CORVANE_DIST_DIR}/${CORVANE_KIT_TOP}.zip)
add_custom_command(
  OUTPUT ${CORVANE_KIT_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/dist-kit -DZIP=${CORVANE_KIT_ZIP}
          -DTOP=${CORVANE_KIT_TOP} -DEPOCH=${CORVANE_SOURCE_DATE_EPOCH} -DZIP_PROGRAM=${CORVANE_ZIP_PROGRAM}
          -DSIMHOST=$<TARGET_FILE:simhost_tool> -P ${CMAKE_SOURCE_DIR}/cmake/zip_kit.cmake
  DEPENDS ${kit_paths} simhost_tool $<TARGET_FILE:simhost_tool> ${CMAKE_SOURCE_DIR}/cmake/zip_kit.cmake ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.cmake ${CMAKE_SOURCE_DIR}/cmake/kit_files.cmake
  COMMENT "Making the kit ${CORVANE_KIT_ZIP}"
  VERBATIM)
add_custom_target(dist_kit ALL DEPENDS ${CORVANE_KIT_ZIP})
add_dependencies(dist dist_kit)
