# HARDEL_SANITIZE=address builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# HARDEL_SANITIZE=thread with ThreadSanitizer. Any report aborts the process, so a test fails on it.
if(HARDEL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(HARDEL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT HARDEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "HARDEL_SANITIZE must be empty, address or thread (got '${HARDEL_SANITIZE}')")
endif()
