# Runs Doxygen on the configured Doxyfile and fails on any warning, or when pages that users
# are sent to are missing from the output. Run by ctest as docs_reference.
foreach(var DOXYGEN DOXYFILE OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-docs.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${DOXYGEN}" "${DOXYFILE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Doxygen writes warnings to standard error; with QUIET nothing else is expected there.
string(STRIP "${err}" err)
if(NOT result EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "Doxygen failed (${result}) or warned:\n${err}\n${out}")
endif()

foreach(page
        index.html
        classHardel_1_1Device.html
        classHardel_1_1DeviceNotifier.html
        classHardel_1_1Predicate.html
        classHardel_1_1Battery.html
        classHardel_1_1StorageAccess.html
        classHardel_1_1Ifaces_1_1DeviceManager.html
        classHardel_1_1Ifaces_1_1Battery.html
        classHardel_1_1SimulatedMachine.html
        classHardel_1_1MachineFileScope.html
        testing.html)
    if(NOT EXISTS "${OUTPUT}/html/${page}")
        message(FATAL_ERROR "the API reference lacks ${page}")
    endif()
endforeach()
