# Writes the manual page hardel.1 from the tool's own help texts: help2man reads "hardel --help"
# and "--version"; every command's "hardel COMMAND --help" goes into the section COMMANDS.
#
#   cmake -DHARDEL=<tool> -DHELP2MAN=<help2man> -DINCLUDE=<scratch file> -DOUTPUT=<hardel.1> -P manpage.cmake

execute_process(COMMAND "${HARDEL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "hardel --help failed: ${status}")
endif()
string(REGEX MATCH "Commands[^\n]*\n(( +[a-z-]+ +[^\n]*\n)+)" found "${help}")
if(NOT found)
    message(FATAL_ERROR "hardel --help lists no commands")
endif()
string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")

set(commands "[COMMANDS]\n")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ +([a-z-]+) ")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    execute_process(COMMAND "${HARDEL}" ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "hardel ${name} --help failed: ${status}")
    endif()
    # roff: a backslash is written \e, and a line must not begin with a control character.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(APPEND commands ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()

file(WRITE "${INCLUDE}" "${commands}
[ENVIRONMENT]
.TP
.B HARDEL_FAKEHW
The machine description file the simulated backend reads; \\fB\\-\\-machine\\fR sets it.
.TP
.B QT_LOGGING_RULES
\\fBdefault.debug=true\\fR shows the simulated backend's debug messages, which the tool hides.
")

execute_process(COMMAND "${HELP2MAN}" --no-info --section=1
                        "--name=show, check and simulate the devices the Hardel library sees"
                        "--include=${INCLUDE}" "--output=${OUTPUT}" "${HARDEL}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed: ${status}")
endif()
