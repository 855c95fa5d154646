cmake_minimum_required(VERSION 3.25)
# One folder under three spellings for the installer's tests, made before them
# and removed after: ROOT/real, ROOT/link (a link onto it) and a drive letter of
# the Wine prefix mapped onto it, as Wine maps a drive onto a folder.
# Run with -DMODE=setup|cleanup -DROOT=<folder> -DDRIVE=<the prefix's dosdevices entry, "q:">.
foreach(name MODE ROOT DRIVE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "define ${name}")
  endif()
endforeach()
file(REMOVE ${ROOT}/link ${DRIVE})
file(REMOVE_RECURSE ${ROOT})
if(MODE STREQUAL "setup")
  file(MAKE_DIRECTORY ${ROOT}/real)
  file(CREATE_LINK real ${ROOT}/link SYMBOLIC)
  file(CREATE_LINK ${ROOT}/real ${DRIVE} SYMBOLIC)
endif()
