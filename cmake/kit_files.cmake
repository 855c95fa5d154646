# What the kit for plug-in authors holds, as paths from the top of this tree:
# the build's and the zip's one list. The kit's own top-level files live in
# examples/kit/ here and go to the top of the kit (corvane_kit_top_files); the
# built simhost.exe goes to its bin/.
function(corvane_kit_files src out)
  file(GLOB sources RELATIVE ${src} ${src}/src/base/*.h ${src}/src/base/*.cpp ${src}/src/prefs/*.h ${src}/src/prefs/*.cpp)
  set(files ${sources} cmake/prefs_library.cmake cmake/mingw-i686.cmake docs/framework.md LICENCE
            scripts/wine-session.sh
            examples/hello_prefs/CMakeLists.txt examples/hello_prefs/CMakePresets.json examples/hello_prefs/hello.cpp
            examples/hello_prefs/hello.h examples/hello_prefs/hello.rc
            examples/second_page/CMakeLists.txt examples/second_page/second_page.c
            examples/second_page/second_page.h examples/second_page/second_page.rc)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The files of examples/kit/, each placed at the top of the kit under its own name.
function(corvane_kit_top_files src out)
  set(${out} examples/kit/CMakeLists.txt examples/kit/CMakePresets.json examples/kit/README.md examples/kit/run.sh
      PARENT_SCOPE)
endfunction()
