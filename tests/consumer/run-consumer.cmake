# Installs the built tree into a fresh prefix, then configures, builds and runs the consumer
# project against that prefix only. Run by ctest; see CMakeLists.txt for the variables.
foreach(var BUILD_DIR PREFIX WORK SOURCE GENERATOR LIBDIR MACHINE SANITIZE BUILD_TYPE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run-consumer.cmake: ${var} is not set")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " cmd "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${cmd}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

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

# The package must be found in the prefix alone, never in the build tree.
set(flags "")
if(SANITIZE STREQUAL "address")
    set(flags "-fsanitize=address,undefined")
elseif(SANITIZE STREQUAL "thread")
    set(flags "-fsanitize=thread")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}"
    "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON"
    "-DCMAKE_CXX_FLAGS=${flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run("${CMAKE_COMMAND}" --build "${WORK}")

set(ENV{HARDEL_FAKEHW} "${MACHINE}")
set(ENV{QT_QPA_PLATFORM} offscreen)
run("${WORK}/hardel-consumer" 6 /org/brunto/hardel/fakehw/disk/part1)
if(NOT last_output MATCHES "/org/brunto/hardel/fakehw/computer system")
    message(FATAL_ERROR "unexpected listing:\n${last_output}")
endif()

# pkg-config users get the same prefix.
find_program(PKG_CONFIG_EXECUTABLE pkg-config)
if(PKG_CONFIG_EXECUTABLE)
    set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
    run("${PKG_CONFIG_EXECUTABLE}" --variable=includedir hardel)
    string(STRIP "${last_output}" includedir)
    get_filename_component(includedir "${includedir}" REALPATH)
    get_filename_component(expected "${PREFIX}/include" REALPATH)
    if(NOT includedir STREQUAL expected)
        message(FATAL_ERROR "hardel.pc points to ${includedir}, not ${expected}")
    endif()
    run("${PKG_CONFIG_EXECUTABLE}" --libs hardel)
    if(NOT last_output MATCHES "-lhardel")
        message(FATAL_ERROR "hardel.pc lacks -lhardel: ${last_output}")
    endif()
endif()
