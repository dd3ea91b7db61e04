# Runs check-wt on one table, then loads the same table into the plug-in and expects the message
# that check-wt predicted: the two readings must agree. Each regular expression of the list
# EXPECT must also match check-wt's report, and its exit status must be STATUS. With FIFO, TABLE
# is made a named pipe with no writer, which neither may wait on.
#   cmake -DRUNNER=... -DPLUGIN=... -DTABLE=... -DWORK=... -DSTATUS=n [-DEXPECT=re;re] [-DFIFO=ON]
#     -P agrees.cmake
file(MAKE_DIRECTORY ${WORK})
if(FIFO)
  file(REMOVE ${TABLE})
  execute_process(COMMAND mkfifo ${TABLE} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the pipe ${TABLE}")
  endif()
endif()
execute_process(TIMEOUT 60 COMMAND ${RUNNER} check-wt ${TABLE} OUTPUT_VARIABLE report RESULT_VARIABLE status)
message("${report}")
foreach(re IN LISTS EXPECT)
  if(NOT report MATCHES "${re}")
    message(FATAL_ERROR "check-wt's report lacks: ${re}")
  endif()
endforeach()
if(NOT report MATCHES "the plug-in would (show|warn): \"([^\n]*)\"\n")
  message(FATAL_ERROR "check-wt names no message")
endif()
set(predicted "${CMAKE_MATCH_2}")
set(verdict "${CMAKE_MATCH_1}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "check-wt gave ${status}, expected ${STATUS}")
endif()
if(verdict STREQUAL "warn" AND NOT status EQUAL 1)
  message(FATAL_ERROR "check-wt gave ${status} for a table the plug-in warns about")
elseif(verdict STREQUAL "show" AND status EQUAL 1)
  message(FATAL_ERROR "check-wt gave 1 for a table the plug-in loads without a warning")
endif()

get_filename_component(name ${TABLE} NAME_WE)
file(WRITE ${WORK}/${name}.session
  "object G grid 1 1 1\nadd-effect G\ndialog \"${TABLE}\"\npress \"Load from ASCII\"\nexpect-message \"${predicted}\"\n")
execute_process(TIMEOUT 60 COMMAND ${RUNNER} ${PLUGIN} ${WORK}/${name}.session OUTPUT_VARIABLE shown RESULT_VARIABLE loaded)
if(NOT loaded EQUAL 0)
  message(FATAL_ERROR "the plug-in did not show what check-wt predicted:\n${shown}")
endif()
