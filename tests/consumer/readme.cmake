# The README as a user reads it: its C++ tour, taken from README.md as it stands, compiles
# against the installed prefix and runs on the example machine, and its machine-file example
# gives a battery that is present and rechargeable, as the installed tool shows it.
# Run by ctest as consumer_readme; the variables are those of consume.cmake, and README.
foreach(var README PREFIX WORK GENERATOR MACHINE SANITIZE BUILD_TYPE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "readme.cmake: ${var} is not set")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# The first fenced block of a language after a heading.
function(readme_block heading language result)
    file(READ "${README}" text)
    string(FIND "${text}" "${heading}\n" at)
    if(at LESS 0)
        message(FATAL_ERROR "README.md has no heading ${heading}")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "```${language}\n" start)
    if(start LESS 0)
        message(FATAL_ERROR "README.md has no ${language} block after ${heading}")
    endif()
    string(LENGTH "```${language}\n" fence)
    math(EXPR start "${start} + ${fence}")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "```" end)
    string(SUBSTRING "${text}" 0 ${end} block)
    set(${result} "${block}" PARENT_SCOPE)
endfunction()

# The tour: its #include lines at the top, its statements in main().
readme_block("### C++" "cpp" tour)
string(REGEX MATCHALL "#include[^\n]*\n" includes "${tour}")
string(REGEX REPLACE "#include[^\n]*\n" "" statements "${tour}")
string(REPLACE ";" "" includes "${includes}")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/source/main.cpp" "${includes}#include <QtCore/QCoreApplication>

int main(int argc, char **argv)
{
QCoreApplication app(argc, argv);
${statements}
return 0;
}
")
# The build lines of the README too.
readme_block("Build against an installed Hardel with CMake:" "cmake" build)
file(WRITE "${WORK}/source/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)
project(ReadmeTour LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_AUTOMOC OFF)
add_executable(myapp main.cpp)
${build}")

set(configure "${CMAKE_COMMAND}" -S "${WORK}/source" -B "${WORK}/build" -G "${GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
if(TOOLCHAIN)
    list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${WORK}/build")

set(ENV{HARDEL_FAKEHW} "${MACHINE}")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QT_LOGGING_RULES} "default.debug=false")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
run(${EMULATOR} "${WORK}/build/myapp")
# qInfo writes to standard error.
set(last_output "${last_output}${last_errors}")
# What the tour promises: the battery at 75 %, and the volume mounted.
foreach(wanted "Battery Bay\" 75 % Hardel::Battery::Discharging" "mounted at \"/home\"")
    string(FIND "${last_output}" "${wanted}" found)
    if(found LESS 0)
        message(FATAL_ERROR "the tour printed no ${wanted}:\n${last_output}")
    endif()
endforeach()

# The machine-file example, through the installed tool.
if(EXISTS "${PREFIX}/bin/hardel")
    readme_block("## Machine files" "xml" machine)
    file(WRITE "${WORK}/machine.xml" "${machine}")
    run(${EMULATOR} "${PREFIX}/bin/hardel" --machine "${WORK}/machine.xml" details /org/brunto/hardel/fakehw/battery)
    foreach(wanted "  present: true\n" "  rechargeable: true\n" "  chargePercent: 75 %\n")
        string(FIND "${last_output}" "${wanted}" found)
        if(found LESS 0)
            message(FATAL_ERROR "the README's battery shows no \"${wanted}\":\n${last_output}")
        endif()
    endforeach()
    run(${EMULATOR} "${PREFIX}/bin/hardel" check "${WORK}/machine.xml")
endif()
