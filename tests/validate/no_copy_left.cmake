# Runs RUNNER (a command, as a list) on a session that adds the effect, with the temporary folder
# TEMP, and expects the run to end without exit status 0 (the plug-in crashes, or hangs and the
# run is killed after 5 s) and no copy of the plug-in to be left in TEMP. The copies that ended
# processes left there before are removed at the start; every other file stays.
#   cmake -DRUNNER=runner;plugin -DTEMP=dir -P no_copy_left.cmake
file(REMOVE_RECURSE ${TEMP})
file(MAKE_DIRECTORY ${TEMP}/other)
# 4194305 is above the largest process number Linux gives: that process has ended.
set(orphan tamrel-host-4194305-0-broken.so)
file(WRITE ${TEMP}/${orphan} "")
file(WRITE ${TEMP}/other/target "")
# Each stays: a copy of a running process (1), a folder and a link of a copy's name, names not
# of a copy (no file name, no number, a number beyond any process's), another program's file.
set(kept tamrel-host-1-0-broken.so tamrel-host-4194305-1-folder tamrel-host-4194305-2-link.so
  tamrel-host-4194305-0- tamrel-host-4194305-x-broken.so tamrel-host-99999999999-0-broken.so
  other-4194305-0-broken.so)
foreach(name IN LISTS kept)
  if(name MATCHES "folder$")
    file(MAKE_DIRECTORY ${TEMP}/${name})
  elseif(name MATCHES "link[.]so$")
    file(CREATE_LINK ${TEMP}/other/target ${TEMP}/${name} SYMBOLIC)
  else()
    file(WRITE ${TEMP}/${name} "")
  endif()
endforeach()
file(WRITE ${TEMP}/other/add.session "object Grid grid 2 2 1\nadd-effect Grid\n")

set(ENV{TMPDIR} ${TEMP})
execute_process(COMMAND ${RUNNER} ${TEMP}/other/add.session TIMEOUT 5
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("exit status ${status}\n${output}")
if(status STREQUAL "0")
  message(FATAL_ERROR "the run ended well: the plug-in was meant to crash or hang")
endif()

file(GLOB left RELATIVE ${TEMP} LIST_DIRECTORIES true ${TEMP}/*)
list(APPEND kept other)
list(SORT left)
list(SORT kept)
if(NOT left STREQUAL kept)
  message(FATAL_ERROR "the temporary folder holds\n  ${left}\nnot\n  ${kept}")
endif()
