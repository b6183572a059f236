# Runs the README's own QML: every "qmlscene" command line of the given README files, as written
# there, and every ```qml snippet of them, through qmlscene on the offscreen platform. qmlscene
# --quit leaves after its first frame; the frame must be rendered and nothing may be logged.
#   cmake -DQMLSCENE=... -DSOURCE_DIR=<checkout> -DQML_DIR=<build>/qml -DMACHINE=example.xml
#         -DWORK_DIR=<scratch dir> -DREADMES=README.md,examples/README.md -P readme_qml.cmake
string(REPLACE "," ";" READMES "${READMES}")
set(runs "")
set(snippet_count 0)
foreach(readme ${READMES})
    file(STRINGS "${SOURCE_DIR}/${readme}" lines)
    set(in_snippet OFF)
    foreach(line IN LISTS lines)
        if(in_snippet)
            if(line STREQUAL "```")
                set(in_snippet OFF)
                # A QtQuickTest file is no scene: qmltestrunner runs the testing example instead.
                file(READ "${snippet_file}" snippet_text)
                if(NOT snippet_text MATCHES "import QtTest")
                    list(APPEND runs "${snippet_file}")
                endif()
            else()
                file(APPEND "${snippet_file}" "${line}\n")
            endif()
        elseif(line STREQUAL "```qml")
            math(EXPR snippet_count "${snippet_count} + 1")
            set(snippet_file "${WORK_DIR}/readme-snippet-${snippet_count}.qml")
            file(WRITE "${snippet_file}" "")
            set(in_snippet ON)
        elseif(line MATCHES "^(([A-Z0-9_]+=[^ ]+ )*)qmlscene (.+)$")
            list(APPEND runs "${line}")
        endif()
    endforeach()
endforeach()
list(LENGTH runs count)
if(count LESS 3)
    message(FATAL_ERROR "expected the README's qmlscene command lines and QML snippets, found ${count}: ${runs}")
endif()

foreach(run IN LISTS runs)
    set(env "")
    if(run MATCHES "^(([A-Z0-9_]+=[^ ]+ )*)qmlscene (.+)$")
        # The README runs from the checkout with the build in build/.
        string(REPLACE "build/qml" "${QML_DIR}" assignments "${CMAKE_MATCH_1}")
        separate_arguments(env UNIX_COMMAND "${assignments}")
        separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_3}")
    else()
        set(env "QML2_IMPORT_PATH=${QML_DIR}")
        set(args "${run}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env
            QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "HARDEL_FAKEHW=${MACHINE}"
            "QT_LOGGING_RULES=default.debug=false\nqt.scenegraph.time.renderloop.debug=true"
            ${env} "${QMLSCENE}" --quit ${args}
        WORKING_DIRECTORY "${SOURCE_DIR}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    string(REGEX REPLACE "qt\\.scenegraph\\.time\\.renderloop: Frame rendered[^\n]*\n?" "" rest "${err}")
    # Said by Qt itself when a test environment has no runtime directory.
    string(REGEX REPLACE "QStandardPaths: XDG_RUNTIME_DIR not set[^\n]*\n?" "" rest "${rest}")
    if(NOT result EQUAL 0 OR NOT err MATCHES "Frame rendered" OR NOT rest STREQUAL "")
        message(FATAL_ERROR "qmlscene ${args} (from the README: ${run})\nexit status ${result}\n${out}${err}")
    endif()
    message(STATUS "ok: ${run}")
endforeach()
