# Runs an example program against a machine file and compares what it prints with the expected
# text; anything on standard error (a warning of the library or of Qt) fails the run too.
#   -DPROGRAM=<exe> -DARGS=<a|b> -DMACHINE=<xml> -DEXPECTED=<file> [-DEMULATOR=<a|b>]
foreach(var PROGRAM MACHINE EXPECTED)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run-example.cmake: ${var} is not set")
    endif()
endforeach()

string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
set(ENV{HARDEL_FAKEHW} "${MACHINE}")
# The simulated backend reports the file it reads at debug level; that is no output of the example.
set(ENV{QT_LOGGING_RULES} "default.debug=false")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ "${EXPECTED}" expected)
if(NOT result EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit ${result}\n"
                        "--- standard error:\n${err}\n--- printed:\n${out}\n--- expected:\n${expected}")
endif()
