# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model: std::thread and std::mutex need it, and Qt is built with the same).
#
# The libraries for Windows (Qt, OpenSSL, yaml-cpp, libxcrypt, QCustomPlot)
# come from scripts/windows-deps.sh, which prints the folder they are in:
#   -DTPG300_WINDOWS_PREFIX=<that folder>   (or the same in the environment)
# The Qt tools that run at build time (moc, uic, rcc, lrelease) are the
# build machine's own, from Debian's qt6-base-dev-tools and qt6-l10n-tools.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TPG300_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TPG300_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TPG300_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TPG300_MINGW}-windres)
set(CMAKE_AR ${TPG300_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TPG300_MINGW}-ranlib CACHE FILEPATH "")

if(NOT TPG300_WINDOWS_PREFIX AND DEFINED ENV{TPG300_WINDOWS_PREFIX})
    set(TPG300_WINDOWS_PREFIX "$ENV{TPG300_WINDOWS_PREFIX}")
endif()
# Try-compile projects get the variable too, so they find the same libraries.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TPG300_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TPG300_MINGW})
if(TPG300_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${TPG300_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${TPG300_WINDOWS_PREFIX})
endif()
# Programs from the build machine, libraries and headers only for Windows.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's own tools run on the build machine: Debian's host Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Programs built here run under Wine (the tests, through CTest); the wrapper
# sets up a Wine prefix of the build's own and shows what QTest writes.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh)
endif()
