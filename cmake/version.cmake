# The plug-in's version from src/base/version.h, the one place it is written (its
# three numbers; the texts the code shows are made from them): CORVANE_VERSION
# ("2.7.0") names the release's files and is the installer's and the uninstaller's.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/base/version.h version_lines REGEX "^#define PLUGIN_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(line ${version_lines})
  if(line MATCHES "^#define PLUGIN_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$")
    set(version_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT DEFINED version_MAJOR OR NOT DEFINED version_MINOR OR NOT DEFINED version_PATCH)
  message(FATAL_ERROR "src/base/version.h: PLUGIN_VERSION_MAJOR, _MINOR and _PATCH must each be one decimal number")
endif()
set(CORVANE_VERSION "${version_MAJOR}.${version_MINOR}.${version_PATCH}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/version.h)
