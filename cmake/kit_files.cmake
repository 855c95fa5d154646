# What the kit for plug-in authors holds, as paths from the top of this tree:
# the build's and the zip's one list. The kit's own top-level files live in
# examples/kit/ here and go to the top of the kit (corvane_kit_top_files); its
# guide is made (corvane_kit_guide); the built simhost.exe goes to its bin/.
function(corvane_kit_files src out)
  file(GLOB sources RELATIVE ${src} ${src}/src/base/*.h ${src}/src/base/*.cpp ${src}/src/prefs/*.h ${src}/src/prefs/*.cpp)
  # The plug-in's own version, which no file of the framework reads.
  list(REMOVE_ITEM sources src/base/version.h)
  set(files ${sources} cmake/prefs_library.cmake cmake/mingw-i686.cmake LICENCE
            scripts/wine-session.sh
            examples/hello_prefs/CMakeLists.txt examples/hello_prefs/CMakePresets.json examples/hello_prefs/hello.cpp
            examples/hello_prefs/hello.h examples/hello_prefs/hello.rc
            examples/second_page/CMakeLists.txt examples/second_page/CMakePresets.json examples/second_page/second_page.c
            examples/second_page/second_page.h examples/second_page/second_page.rc)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The files of examples/kit/, each placed at the top of the kit under its own name.
function(corvane_kit_top_files src out)
  set(${out} examples/kit/CMakeLists.txt examples/kit/CMakePresets.json examples/kit/README.md examples/kit/run.sh
      PARENT_SCOPE)
endfunction()

# The kit's guide, its docs/framework.md: examples/kit/guide.md, in which each
# line of the form
#   <!-- docs/framework.md, from "## A heading" up to "## A later heading" -->
# stands for that part of this tree's guide (the chapters that hold for the kit
# as they are), so that those are written once. The files it is made of, as
# paths from the top of this tree, go to `sources`.
function(corvane_kit_guide src out sources)
  set(made_of examples/kit/guide.md)
  file(READ ${src}/examples/kit/guide.md guide)
  set(directive "<!-- ([^,\n]+), from \"([^\"\n]+)\" up to \"([^\"\n]+)\" -->\n")
  while(guide MATCHES "${directive}")
    set(line "${CMAKE_MATCH_0}")
    set(part_file "${CMAKE_MATCH_1}")
    set(from "${CMAKE_MATCH_2}")
    set(to "${CMAKE_MATCH_3}")
    list(APPEND made_of ${part_file})
    file(READ ${src}/${part_file} whole)
    string(FIND "${whole}" "\n${from}\n" start)
    string(FIND "${whole}" "\n${to}\n" end)
    if(start LESS 0 OR end LESS start)
      message(FATAL_ERROR "examples/kit/guide.md: ${part_file} has no \"${from}\" followed by \"${to}\"")
    endif()
    math(EXPR start "${start} + 1")
    math(EXPR length "${end} + 1 - ${start}")
    string(SUBSTRING "${whole}" ${start} ${length} part)
    string(REPLACE "${line}" "${part}" guide "${guide}")
  endwhile()
  file(WRITE ${out} "${guide}")
  list(REMOVE_DUPLICATES made_of)
  set(${sources} ${made_of} PARENT_SCOPE)
endfunction()
