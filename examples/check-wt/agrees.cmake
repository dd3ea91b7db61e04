# Runs check-wt on one table, then loads the same table into the plug-in and expects the message
# that check-wt predicted: the two readings must agree. Each regular expression of the list
# EXPECT must also match check-wt's report.
#   cmake -DRUNNER=... -DPLUGIN=... -DTABLE=... -DWORK=... [-DEXPECT=re;re] -P check_wt_agrees.cmake
execute_process(COMMAND ${RUNNER} check-wt ${TABLE} OUTPUT_VARIABLE report RESULT_VARIABLE status)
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
if(CMAKE_MATCH_1 STREQUAL "show" AND NOT status EQUAL 0)
  message(FATAL_ERROR "check-wt gave ${status} for a table the plug-in loads without a warning")
elseif(CMAKE_MATCH_1 STREQUAL "warn" AND NOT status EQUAL 1)
  message(FATAL_ERROR "check-wt gave ${status} for a table the plug-in warns about")
endif()

get_filename_component(name ${TABLE} NAME_WE)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/${name}.session
  "object G grid 1 1 1\nadd-effect G\ndialog \"${TABLE}\"\npress \"Load from ASCII\"\nexpect-message \"${predicted}\"\n")
execute_process(COMMAND ${RUNNER} ${PLUGIN} ${WORK}/${name}.session OUTPUT_VARIABLE shown RESULT_VARIABLE loaded)
if(NOT loaded EQUAL 0)
  message(FATAL_ERROR "the plug-in did not show what check-wt predicted:\n${shown}")
endif()
