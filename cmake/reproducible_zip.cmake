# One commit, one zip: the staged files get fixed permissions and the commit's
# time, the entries go in byte order of their paths, and the zip holds no extra
# fields and no folder entries.
# corvane_reproducible_zip(<stage folder> <zip> <epoch> <Info-ZIP zip> <paths inside the stage>...)
function(corvane_reproducible_zip stage zip epoch zip_program)
  set(names ${ARGN})
  list(SORT names)
  foreach(name ${names})
    file(CHMOD ${stage}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  execute_process(COMMAND touch -d @${epoch} ${names} WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot set the time of the staged files")
  endif()
  file(REMOVE ${zip})
  # -X: no extra fields (times beyond the modification time, owner); -D: no folder
  # entries. The entries' times are local times, hence one time zone for all.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIPOPT TZ=UTC ${zip_program} -X -D -q -9 ${zip} ${names}
                  WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zip failed to make ${zip}")
  endif()
endfunction()
