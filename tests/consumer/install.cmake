# Installs the built tree into a fresh prefix and checks that the files consumers rely on are
# there. Run by ctest as consumer_install, the set-up of the consumer tests.
foreach(var BUILD_DIR PREFIX LIBDIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "install.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result}):\n${out}\n${err}")
endif()

foreach(file
        "${LIBDIR}/libhardel.so"
        "${LIBDIR}/cmake/Hardel/HardelConfig.cmake"
        "${LIBDIR}/cmake/Hardel/HardelConfigVersion.cmake"
        "${LIBDIR}/cmake/Hardel/HardelTargets.cmake"
        "${LIBDIR}/pkgconfig/hardel.pc"
        include/Hardel/hardel_export.h
        include/Hardel/device.h
        include/Hardel/Device
        include/Hardel/DeviceNotifier
        include/Hardel/DeviceInterface
        include/Hardel/GenericInterface
        include/Hardel/SimulatedMachine
        include/Hardel/simulatedmachine.h
        include/Hardel/MachineFileScope
        include/Hardel/machinefilescope.h
        include/Hardel/Ifaces/device.h
        include/Hardel/Ifaces/devicemanager.h
        include/Hardel/private/device_p.h
        include/Hardel/private/managerbase_p.h
        include/Hardel/private/fakemanager.h
        include/Hardel/private/fakedevice.h)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The files of the parts this build has (EXTRA_FILES, separated by "|").
if(EXTRA_FILES)
    string(REPLACE "|" ";" extra "${EXTRA_FILES}")
    foreach(file IN LISTS extra)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()
endif()
