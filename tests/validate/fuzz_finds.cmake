# Runs `validate fuzz` on a broken plug-in for a short duration and expects it to find the
# failure FAILURE (a regular expression of the failure line) and to write one session file into
# OUT, which must
#   - fail the same way when --reproduce replays it, with the trace the fuzzer wrote beside it;
#   - be 1-minimal: with any one of its steps taken out, --reproduce gives another verdict;
#   - end the runner run from OTHER_FOLDER with RUNNER_STATUS, when given.
#   cmake -DCOMMAND=runner;validate;fuzz;PLUGIN -DRUNNER=runner;PLUGIN -DOUT=dir
#     -DOUT_ARG=dir-as-the-validator-takes-it -DFAILURE=re -DOTHER_FOLDER=dir [-DRUNNER_STATUS=status]
#     -P fuzz_finds.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${COMMAND} --duration 3 --seed 5 -j 2 --out ${OUT_ARG} TIMEOUT 300
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "validate fuzz exited with ${status}, not 1")
endif()
if(NOT output MATCHES "\n  failure: ${FAILURE}")
  message(FATAL_ERROR "the output lacks the failure: ${FAILURE}")
endif()
file(GLOB sessions RELATIVE ${OUT} ${OUT}/*.session)
list(LENGTH sessions count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${OUT} holds ${count} session files, not 1: ${sessions}")
endif()
string(REGEX REPLACE "[.]session$" "" name ${sessions})
if(NOT output MATCHES "FAILED  session [0-9]+, shrunk from [0-9]+ to [0-9]+ steps[^\n]*${name}[.]session\n")
  message(FATAL_ERROR "the output does not name ${sessions} as shrunk")
endif()

# Replayed, the same failure and the same trace as the fuzzer's run of it.
function(reproduce file verdict_var)
  execute_process(COMMAND ${COMMAND} --reproduce ${OUT_ARG}/${file} TIMEOUT 120
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  string(REGEX MATCH "\nfuzz: verdict: [^\n]*" verdict "\n${out}")
  set(${verdict_var} "${verdict}" PARENT_SCOPE)
  set(reproduced "${out}" PARENT_SCOPE)
  set(reproduced_status "${code}" PARENT_SCOPE)
endfunction()
reproduce(${name}.session verdict)
message("--reproduce:${verdict}")
if(NOT reproduced_status EQUAL 1 OR NOT verdict MATCHES "^\nfuzz: verdict: failed: ${FAILURE}")
  message(FATAL_ERROR "--reproduce exited with ${reproduced_status} and gave:\n${reproduced}")
endif()
file(READ ${OUT}/${name}.trace trace)
string(FIND "${reproduced}" "${trace}" at)
if(NOT at EQUAL 0 OR trace STREQUAL "")
  file(WRITE ${OUT}/reproduced.txt "${reproduced}")
  message(FATAL_ERROR "--reproduce's trace (${OUT}/reproduced.txt) is not ${OUT}/${name}.trace")
endif()

# No single step can be taken out with the failure kept.
file(STRINGS ${OUT}/${name}.session lines)
set(steps "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^#" AND NOT line STREQUAL "")
    list(APPEND steps "${line}")
  endif()
endforeach()
list(LENGTH steps count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  set(fewer ${steps})
  list(REMOVE_AT fewer ${i})
  list(JOIN fewer "\n" text)
  file(WRITE ${OUT}/without-${i}.session "${text}\n")
  reproduce(without-${i}.session without)
  list(GET steps ${i} step)
  message("without \"${step}\":${without}")
  if(without STREQUAL verdict)
    message(FATAL_ERROR "the session still fails the same way without its step \"${step}\"")
  endif()
endforeach()

# The runner runs the file from another folder (its relative paths are the file's own).
if(RUNNER_STATUS)
  execute_process(COMMAND ${RUNNER} ${OUT_ARG}/${name}.session WORKING_DIRECTORY ${OTHER_FOLDER} TIMEOUT 120
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE code)
  if(NOT code STREQUAL RUNNER_STATUS)
    message(FATAL_ERROR "the runner exited with ${code}, not ${RUNNER_STATUS}, on ${name}.session:\n${out}")
  endif()
endif()
