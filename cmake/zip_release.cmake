cmake_minimum_required(VERSION 3.25)
# Makes the zip of the release from the built DLL and the tree's texts, the same
# bytes every time for one commit: the texts as Windows users open them (.txt,
# CRLF), the user's part of the README only, every file with the commit's time
# and the same permissions, the entries in a fixed order and without the extra
# fields that would carry the staged copies' access and change times, owner or
# the builder's time zone.
# Run with -DDLL=<gen_corvane.dll> -DSRC=<source tree> -DSTAGE=<scratch folder>
#          -DZIP=<zip> -DEPOCH=<seconds since 1970> -DZIP_PROGRAM=<Info-ZIP zip>.
foreach(name DLL SRC STAGE ZIP EPOCH ZIP_PROGRAM)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "define ${name}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.cmake)

# The README's user part ends at this line; what follows is for developers.
set(guide_end "<!-- The user's guide ends here")

function(write_crlf path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

# Markdown stays (it reads as plain text) but what would point at files the zip
# lacks goes: pictures go, links keep their words. A code block is indented
# instead of fenced.
function(user_guide out)
  file(READ ${SRC}/README.md text)
  string(FIND "${text}" "${guide_end}" end)
  if(end LESS 0)
    message(FATAL_ERROR "README.md has no line \"${guide_end}\"")
  endif()
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REGEX REPLACE "\n!\\[[^]\n]*\\]\\([^)\n]*\\)[^\n]*\n" "\n" text "${text}")
  string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^)\n]*\\)" "\\1" text "${text}")
  set(guide "")
  set(inside FALSE)
  while(TRUE)
    string(FIND "${text}" "```" fence)
    if(fence LESS 0)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${fence} part)
    if(inside)
      string(REPLACE "\n" "\n    " part "${part}")
      string(REGEX REPLACE "\n    $" "\n" part "${part}")
    endif()
    string(APPEND guide "${part}")
    # The fence's line goes, with its language name.
    string(SUBSTRING "${text}" ${fence} -1 text)
    string(FIND "${text}" "\n" line_end)
    math(EXPR line_end "${line_end} + 1")
    string(SUBSTRING "${text}" ${line_end} -1 text)
    if(inside)
      set(inside FALSE)
    else()
      set(inside TRUE)
      string(APPEND guide "    ")
    endif()
  endwhile()
  string(APPEND guide "${text}")
  string(REGEX REPLACE "\n\n\n+" "\n\n" guide "${guide}")
  string(REGEX REPLACE "\n+$" "\n" guide "${guide}")
  set(${out} "${guide}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
user_guide(guide)
write_crlf(${STAGE}/README.txt "${guide}")
file(READ ${SRC}/CHANGELOG.md text)
write_crlf(${STAGE}/CHANGELOG.txt "${text}")
file(READ ${SRC}/LICENCE text)
write_crlf(${STAGE}/LICENCE.txt "${text}")
file(COPY_FILE ${DLL} ${STAGE}/gen_corvane.dll)

corvane_reproducible_zip(${STAGE} ${ZIP} ${EPOCH} ${ZIP_PROGRAM}
                         CHANGELOG.txt LICENCE.txt README.txt gen_corvane.dll)
