cmake_minimum_required(VERSION 3.25)
# The plug-in is linked without the C runtime's start-up code, so nothing in it
# may need that code: no constructors or destructors of globals (.ctors, .dtors),
# no thread-local data (.tls), no runtime-initialised data (.CRT), no data
# imported from a DLL (pseudo-relocations). Run with -DOBJDUMP=<objdump>
# -DOBJECTS=<object files, ;-separated>.
set(faults "")
foreach(object ${OBJECTS})
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND faults "${object}: unreadable")
    continue()
  endif()
  string(REGEX MATCHALL " (\\.ctors|\\.dtors|\\.init_array|\\.fini_array|\\.tls|\\.CRT|\\.rdata_runtime_pseudo_reloc)[^ ]*"
         found "${headers}")
  if(found)
    get_filename_component(name ${object} NAME)
    list(APPEND faults "${name}:${found}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "code that needs the C runtime's start-up:\n${text}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} object files, none needing start-up code")
