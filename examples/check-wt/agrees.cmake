# Runs check-wt on one table, then loads the same table into the plug-in and expects the message
# that check-wt predicted: the two readings must agree. Each regular expression of the list
# EXPECT must also match check-wt's report (one that starts with "!" must not), and its exit
# status must be STATUS. With FIFO, TABLE is made a named pipe with no writer, which neither may
# wait on. With NO_TABLE, the plug-in is one that cannot allocate the table (the DLL in a 32-bit
# process): it must show what check-wt says it shows then. PATH_PREFIX goes before the paths the
# runner is given ("Z:" for a Windows runner under Wine).
#   cmake -DRUNNER=... -DPLUGIN=... -DTABLE=... -DWORK=... -DSTATUS=n [-DEXPECT=re;re] [-DFIFO=ON]
#     [-DNO_TABLE=ON] [-DPATH_PREFIX=Z:] -P agrees.cmake
file(MAKE_DIRECTORY ${WORK})
if(FIFO)
  file(REMOVE ${TABLE})
  execute_process(COMMAND mkfifo ${TABLE} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the pipe ${TABLE}")
  endif()
endif()
execute_process(TIMEOUT 60 COMMAND ${RUNNER} check-wt ${PATH_PREFIX}${TABLE} OUTPUT_VARIABLE report
  RESULT_VARIABLE status)
message("${report}")
foreach(re IN LISTS EXPECT)
  if(re MATCHES "^!(.*)")
    set(absent "${CMAKE_MATCH_1}")
    if(report MATCHES "${absent}")
      message(FATAL_ERROR "check-wt's report holds: ${absent}")
    endif()
  elseif(NOT report MATCHES "${re}")
    message(FATAL_ERROR "check-wt's report lacks: ${re}")
  endif()
endforeach()
if(NOT report MATCHES "the plug-in would (show|warn): \"([^\n]*)\"\n")
  message(FATAL_ERROR "check-wt names no message")
endif()
set(predicted "${CMAKE_MATCH_2}")
set(verdict "${CMAKE_MATCH_1}")
set(expected_messages "expect-message \"${predicted}\"\n")
if(NO_TABLE)
  if(NOT report MATCHES "the plug-in may show \"([^\n]*)\" and read no value\n.*where it cannot allocate the table, it would warn: \"([^\n]*)\"\n")
    message(FATAL_ERROR "check-wt does not say what the plug-in shows when it cannot allocate the table")
  endif()
  set(expected_messages "expect-message \"${CMAKE_MATCH_1}\"\nexpect-message \"${CMAKE_MATCH_2}\"\n")
endif()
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
  "object G grid 1 1 1\nadd-effect G\ndialog \"${PATH_PREFIX}${TABLE}\"\npress \"Load from ASCII\"\n${expected_messages}")
execute_process(TIMEOUT 60 COMMAND ${RUNNER} ${PATH_PREFIX}${PLUGIN} ${PATH_PREFIX}${WORK}/${name}.session
  OUTPUT_VARIABLE shown RESULT_VARIABLE loaded)
if(NOT loaded EQUAL 0)
  message(FATAL_ERROR "the plug-in did not show what check-wt predicted:\n${shown}")
endif()
