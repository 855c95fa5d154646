cmake_minimum_required(VERSION 3.25)
# Makes the kit for plug-in authors, corvane-prefs-kit-<version>.zip: the
# framework's public header and sources with the floor they stand on, the CMake
# file that builds them, the toolchain file, the kit's guide (made from
# examples/kit/guide.md and this tree's guide), the example and the licence, the second example plug-in, the kit's README, build and run.sh, and the
# built simhost.exe (bin/), under one folder in the layout of this tree, so that
# the example builds from the unpacked kit as it does here and runs there. The same bytes every time for
# one commit, as the release zip (cmake/zip_release.cmake): the commit's time on
# every file, fixed permissions, the entries in byte order of their paths, no
# extra fields and no folder entries.
# Run with -DSRC=<source tree> -DSTAGE=<scratch folder> -DZIP=<zip> -DTOP=<folder
#          name inside the zip> -DEPOCH=<seconds since 1970> -DZIP_PROGRAM=<Info-ZIP zip>
#          -DSIMHOST=<the built simhost.exe>.
foreach(name SRC STAGE ZIP TOP EPOCH ZIP_PROGRAM SIMHOST)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "define ${name}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/kit_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.cmake)
corvane_kit_files(${SRC} files)
corvane_kit_top_files(${SRC} top_files)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/${TOP})
set(names "")
foreach(file ${files})
  get_filename_component(folder ${STAGE}/${TOP}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SRC}/${file} ${STAGE}/${TOP}/${file})
  list(APPEND names ${TOP}/${file})
endforeach()
foreach(file ${top_files})
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${SRC}/${file} ${STAGE}/${TOP}/${name})
  list(APPEND names ${TOP}/${name})
endforeach()
file(MAKE_DIRECTORY ${STAGE}/${TOP}/docs)
corvane_kit_guide(${SRC} ${STAGE}/${TOP}/docs/framework.md guide_sources)
list(APPEND names ${TOP}/docs/framework.md)
file(MAKE_DIRECTORY ${STAGE}/${TOP}/bin)
file(COPY_FILE ${SIMHOST} ${STAGE}/${TOP}/bin/simhost.exe)
list(APPEND names ${TOP}/bin/simhost.exe)
list(SORT names)
corvane_reproducible_zip(${STAGE} ${ZIP} ${EPOCH} ${ZIP_PROGRAM} ${names})
