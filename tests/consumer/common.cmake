# What the consumer scripts share: running a command that must succeed, and the compiler flags
# that a sanitized build gives its consumers too.

# Runs the command; stops with its output when it fails. Its output is left in last_output.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " cmd "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${cmd}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
    set(last_errors "${err}" PARENT_SCOPE)
endfunction()

# The flags for SANITIZE ("address", "thread" or empty).
if(SANITIZE STREQUAL "address")
    set(flags "-fsanitize=address,undefined")
elseif(SANITIZE STREQUAL "thread")
    set(flags "-fsanitize=thread")
else()
    set(flags "")
endif()
