# HARDEL_SANITIZE=address builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# HARDEL_SANITIZE=thread with ThreadSanitizer. Any report aborts the process, so a test fails on it.
# scripts/sanitize.sh sets the run-time options and suppressions (scripts/sanitizers/).
if(HARDEL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(HARDEL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    # Preloaded by scripts/sanitize.sh: tells ThreadSanitizer when a QThread has really finished,
    # which the uninstrumented Qt cannot. Itself neither instrumented nor linked to Qt, so that
    # ctest and other programs that inherit the preload still start.
    add_library(hardel_tsan_qthread MODULE "${PROJECT_SOURCE_DIR}/scripts/sanitizers/tsan_qthread.cpp")
    target_include_directories(hardel_tsan_qthread PRIVATE
        $<TARGET_PROPERTY:Qt5::Core,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(hardel_tsan_qthread PRIVATE -fno-sanitize=thread -fPIC)
    target_compile_definitions(hardel_tsan_qthread PRIVATE QT_NO_VERSION_TAGGING)
    target_link_options(hardel_tsan_qthread PRIVATE -fno-sanitize=thread)
    target_link_libraries(hardel_tsan_qthread PRIVATE ${CMAKE_DL_LIBS})
    set_target_properties(hardel_tsan_qthread PROPERTIES
        AUTOMOC OFF
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/sanitizers")
elseif(NOT HARDEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "HARDEL_SANITIZE must be empty, address or thread (got '${HARDEL_SANITIZE}')")
endif()
