# Cross build for 32-bit ARM (armhf) on Debian, against the armhf Qt 5 packages installed through
# multiarch next to the native ones (scripts/arm-build.sh installs them):
#   cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
# Host tools (moc, rcc, lrelease, flex, bison) are the native ones; tests run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(HARDEL_ARM_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${HARDEL_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HARDEL_ARM_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HARDEL_ARM_TRIPLET})

# Multiarch keeps the target's libraries in /usr/lib/arm-linux-gnueabihf and its headers in
# /usr/include/arm-linux-gnueabihf, so the root of the target is "/" and the triplet tells the
# architectures apart; /usr/arm-linux-gnueabihf holds the cross C library.
set(CMAKE_FIND_ROOT_PATH /usr/${HARDEL_ARM_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The armhf Qt 5 package files. They name /usr/lib/qt5/bin/moc and rcc, which the native
# qtbase5-dev-tools package provides as host executables, so automoc runs the host moc.
set(Qt5_DIR /usr/lib/${HARDEL_ARM_TRIPLET}/cmake/Qt5 CACHE PATH "Qt 5 for armhf")
# lrelease is a host tool: take the native package's description of it (no armhf qttools needed).
if(NOT Qt5LinguistTools_DIR)
    file(GLOB _hardel_linguist_dirs /usr/lib/*-linux-gnu*/cmake/Qt5LinguistTools)
    list(FILTER _hardel_linguist_dirs EXCLUDE REGEX "/${HARDEL_ARM_TRIPLET}/")
    if(_hardel_linguist_dirs)
        list(GET _hardel_linguist_dirs 0 _hardel_linguist_dir)
        set(Qt5LinguistTools_DIR "${_hardel_linguist_dir}" CACHE PATH "Host lrelease")
    endif()
endif()

# ctest runs every test executable under user-mode emulation. The ARM loader and libraries are
# the multiarch ones in the host's /lib and /usr/lib (the cross compiler's own copy of the C
# library under /usr/arm-linux-gnueabihf is a different build, and mixing the two crashes), so no
# -L: without a prefix qemu finds them at their usual paths.
# QProcess cannot start programs under qemu-arm 7.2 (Qt's forkfd clones with CLONE_PIDFD, which
# qemu does not emulate): tests start helper programs through this emulator with fork and exec.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
