# Runs the validator on a broken plug-in and expects the check named CHECK to end with OUTCOME,
# the validator to exit with 0 when that is passed and with 1 otherwise, and its output to match
# the regular expression EXPECT when one is given.
#   cmake -DCOMMAND=... -DJSON=path -DJSON_ARG=path-as-the-validator-takes-it -DCHECK=name
#     -DOUTCOME=passed|failed|crashed [-DEXPECT=re] -P expect_outcome.cmake
file(REMOVE ${JSON})
execute_process(COMMAND ${COMMAND} --json ${JSON_ARG} TIMEOUT 300 OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE status)
message("${output}")
set(expected_status 1)
if(OUTCOME STREQUAL passed)
  set(expected_status 0)
endif()
if(NOT status EQUAL expected_status)
  message(FATAL_ERROR "the validator exited with ${status}, not ${expected_status}")
endif()
if(EXPECT AND NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output lacks: ${EXPECT}")
endif()
file(READ ${JSON} report)
string(JSON checks GET "${report}" checks)
string(JSON count LENGTH "${checks}")
set(found "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${checks}" ${i} name)
  if(name STREQUAL CHECK)
    string(JSON found GET "${checks}" ${i} result)
  endif()
endforeach()
if(NOT found STREQUAL OUTCOME)
  message(FATAL_ERROR "${CHECK} ended \"${found}\", not \"${OUTCOME}\"")
endif()
