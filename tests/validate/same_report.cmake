# Runs the validator with -j 1 and with -j JOBS on the same seed and expects the same exit status
# and the same JSON report, but for the seconds each check and case took.
#   cmake -DCOMMAND=... -DJOBS=n -DJSON=path -DJSON_ARG=path-as-the-validator-takes-it -P same_report.cmake
foreach(jobs 1 ${JOBS})
  file(REMOVE ${JSON}-${jobs})
  execute_process(COMMAND ${COMMAND} -j ${jobs} --json ${JSON_ARG}-${jobs} TIMEOUT 300 OUTPUT_VARIABLE output
    ERROR_VARIABLE output RESULT_VARIABLE status_${jobs})
  message("-j ${jobs}:\n${output}")
  file(READ ${JSON}-${jobs} report)
  string(REGEX REPLACE "\"seconds\": [0-9.eE+-]+" "\"seconds\": -" report_${jobs} "${report}")
endforeach()
if(NOT status_1 STREQUAL status_${JOBS})
  message(FATAL_ERROR "-j 1 exited with ${status_1}, -j ${JOBS} with ${status_${JOBS}}")
endif()
if(NOT report_1 STREQUAL report_${JOBS})
  file(WRITE ${JSON}-1.stripped "${report_1}")
  file(WRITE ${JSON}-${JOBS}.stripped "${report_${JOBS}}")
  message(FATAL_ERROR "the reports differ: compare ${JSON}-1.stripped with ${JSON}-${JOBS}.stripped")
endif()
