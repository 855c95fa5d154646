# What the kit for plug-in authors holds, as paths from the top of this tree:
# the build's and the zip's one list.
function(corvane_kit_files src out)
  file(GLOB sources RELATIVE ${src} ${src}/src/base/*.h ${src}/src/base/*.cpp ${src}/src/prefs/*.h ${src}/src/prefs/*.cpp)
  set(files ${sources} cmake/prefs_library.cmake cmake/mingw-i686.cmake docs/framework.md LICENCE
            examples/hello_prefs/CMakeLists.txt examples/hello_prefs/CMakePresets.json examples/hello_prefs/hello.cpp
            examples/hello_prefs/hello.h examples/hello_prefs/hello.rc)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
