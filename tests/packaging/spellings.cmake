cmake_minimum_required(VERSION 3.25)
# One folder under three spellings for the installer's tests, made before them
# and removed after: ROOT/real, ROOT/away/link (a link onto it) and a drive
# letter of the Wine prefix mapped onto it, as Wine maps a drive onto a folder.
# ROOT/away is a plain folder: renamed, it takes the link's spelling away, as a
# mapped folder or a network drive goes away (Wine renames the folder a link
# leads to rather than the link itself). The drive stays: under Wine a folder's
# volume serial number is that of the drive whose folder holds it, and would
# change with it.
# Run with -DMODE=setup|cleanup -DROOT=<folder>, in the environment the tests
# run in: the drive is the one of the prefix WINEPREFIX names (Wine's own
# default prefix without it), or -DDRIVE=<a prefix's dosdevices entry, "q:">.
foreach(name MODE ROOT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "define ${name}")
  endif()
endforeach()
if(NOT DEFINED DRIVE)
  if(DEFINED ENV{WINEPREFIX} AND NOT "$ENV{WINEPREFIX}" STREQUAL "")
    set(DRIVE "$ENV{WINEPREFIX}/dosdevices/q:")
  else()
    set(DRIVE "$ENV{HOME}/.wine/dosdevices/q:")
  endif()
endif()
# The prefix is the run's, not ours: a drive letter it maps elsewhere is left alone.
if(IS_SYMLINK ${DRIVE})
  file(READ_SYMLINK ${DRIVE} target)
  if(NOT target STREQUAL "${ROOT}/real")
    message(FATAL_ERROR "${DRIVE} maps onto ${target}, not ${ROOT}/real: the installer's tests need that letter")
  endif()
elseif(EXISTS ${DRIVE})
  message(FATAL_ERROR "${DRIVE} is not a drive mapping: the installer's tests need that letter")
endif()
file(REMOVE ${ROOT}/away/link ${DRIVE})
file(REMOVE_RECURSE ${ROOT})
if(MODE STREQUAL "setup")
  file(MAKE_DIRECTORY ${ROOT}/real ${ROOT}/away)
  file(CREATE_LINK ../real ${ROOT}/away/link SYMBOLIC)
  file(CREATE_LINK ${ROOT}/real ${DRIVE} SYMBOLIC)
endif()
