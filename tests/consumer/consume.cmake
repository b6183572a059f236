# Configures and builds a consumer project against the installed prefix alone, runs its program
# on a machine file and checks that it listed exactly the devices of that file. Run by ctest; see
# CMakeLists.txt for the variables (TOOLCHAIN and EMULATOR are empty in a native build).
#   FIND=package   the project finds Hardel with find_package(Hardel) in CMAKE_PREFIX_PATH
#   FIND=pkgconfig the project finds hardel.pc through PKG_CONFIG_PATH, without any CMake prefix
foreach(var FIND PREFIX WORK SOURCE GENERATOR LIBDIR MACHINE SANITIZE BUILD_TYPE PROGRAM ARGS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "consume.cmake: ${var} is not set")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

file(REMOVE_RECURSE "${WORK}")
# The package must be found in the prefix alone, never in the build tree or a registry.
set(configure "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON"
    "-DCMAKE_CXX_FLAGS=${flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
if(TOOLCHAIN)
    list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
if(FIND STREQUAL "package")
    list(APPEND configure "-DCMAKE_PREFIX_PATH=${PREFIX}")
elseif(FIND STREQUAL "pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
    if(TOOLCHAIN)
        # The target's own package files (Qt's among them), never the build machine's.
        set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig")
    endif()
else()
    message(FATAL_ERROR "consume.cmake: FIND must be package or pkgconfig")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${WORK}")

# The devices of the machine file, in the order the simulated backend lists them (by UDI).
file(STRINGS "${MACHINE}" device_lines REGEX "<device udi=\"[^\"]+\"")
set(expected "")
foreach(line IN LISTS device_lines)
    string(REGEX REPLACE ".*<device udi=\"([^\"]+)\".*" "\\1" udi "${line}")
    list(APPEND expected "${udi}")
endforeach()
list(SORT expected)
list(LENGTH expected count)
if(count LESS 2)
    message(FATAL_ERROR "consume.cmake: ${MACHINE} names fewer than two devices")
endif()

set(ENV{HARDEL_FAKEHW} "${MACHINE}")
set(ENV{QT_QPA_PLATFORM} offscreen)
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
run(${EMULATOR} "${WORK}/${PROGRAM}" ${ARGS})
# One line per device, its UDI first.
string(REGEX REPLACE "\n$" "" listing "${last_output}")
string(REPLACE "\n" ";" lines "${listing}")
set(listed "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " .*" "" udi "${line}")
    list(APPEND listed "${udi}")
endforeach()
if(NOT listed STREQUAL expected)
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "${PROGRAM} listed:\n${last_output}\nexpected the devices of ${MACHINE}:\n  ${expected_text}")
endif()

if(FIND STREQUAL "pkgconfig")
    # The package points at the prefix, however it was reached.
    find_program(PKG_CONFIG_EXECUTABLE pkg-config REQUIRED)
    run("${PKG_CONFIG_EXECUTABLE}" --variable=includedir hardel)
    string(STRIP "${last_output}" includedir)
    get_filename_component(includedir "${includedir}" REALPATH)
    get_filename_component(wanted "${PREFIX}/include" REALPATH)
    if(NOT includedir STREQUAL wanted)
        message(FATAL_ERROR "hardel.pc points to ${includedir}, not ${wanted}")
    endif()
endif()
