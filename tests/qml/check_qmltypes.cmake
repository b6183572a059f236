# Compares the committed plugins.qmltypes with what qmlplugindump reads from the built plug-in:
#   cmake -DDUMP=qmlplugindump -DIMPORT_DIR=<build>/qml -DCOMMITTED=src/qml/plugins.qmltypes [-DMODULE=uri] [-DVERSION=x.y] -P check_qmltypes.cmake
# MODULE defaults to org.brunto.hardel, VERSION to 1.1.
# Comments and the dependency line (set by hand) are left out of the comparison.
if(NOT MODULE)
    set(MODULE org.brunto.hardel)
endif()
if(NOT VERSION)
    set(VERSION 1.1)
endif()
execute_process(COMMAND "${DUMP}" -nonrelocatable -noinstantiate ${MODULE} ${VERSION} "${IMPORT_DIR}"
    OUTPUT_VARIABLE dumped RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmlplugindump failed (${result}): ${errors}")
endif()
file(READ "${COMMITTED}" committed)
foreach(var dumped committed)
    string(REGEX REPLACE "//[^\n]*\n" "" ${var} "${${var}}")
    string(REGEX REPLACE "[ \t]*dependencies:[^\n]*\n" "" ${var} "${${var}}")
    string(STRIP "${${var}}" ${var})
endforeach()
if(NOT dumped STREQUAL committed)
    message(FATAL_ERROR "plugins.qmltypes is out of date; qmlplugindump gives:\n${dumped}")
endif()
