# Installs the build tree into a fresh prefix: cmake -DBUILD_DIR=... -DPREFIX=... -P install_prefix.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing into ${PREFIX} failed: ${result}")
endif()
foreach(file qmldir plugins.qmltypes libhardelextensionplugin.so
        testing/qmldir testing/plugins.qmltypes testing/libhardeltestingplugin.so)
    if(NOT EXISTS "${PREFIX}/${QML_DIR}/org/brunto/hardel/${file}")
        message(FATAL_ERROR "missing from the installed module: ${QML_DIR}/org/brunto/hardel/${file}")
    endif()
endforeach()
