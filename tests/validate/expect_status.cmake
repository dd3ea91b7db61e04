# Runs COMMAND and expects its exit status to be STATUS and its output (both streams) to match
# the regular expression EXPECT.
#   cmake -DCOMMAND=... -DSTATUS=n -DEXPECT=re -P expect_status.cmake
execute_process(COMMAND ${COMMAND} TIMEOUT 120 OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exited with ${status}, not ${STATUS}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output lacks: ${EXPECT}")
endif()
