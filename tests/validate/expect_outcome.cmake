# Runs the validator on a broken plug-in and expects the check named CHECK to end with OUTCOME
# (failed or crashed), and the validator to exit with 1.
#   cmake -DCOMMAND=... -DJSON=path -DJSON_ARG=path-as-the-validator-takes-it -DCHECK=name
#     -DOUTCOME=failed|crashed -P expect_outcome.cmake
file(REMOVE ${JSON})
execute_process(COMMAND ${COMMAND} --json ${JSON_ARG} TIMEOUT 300 OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE status)
message("${output}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the validator exited with ${status}, not 1")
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
