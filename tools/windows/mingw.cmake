# Cross-building for Windows with MinGW-w64 (posix threads) and the Qt SDK for Windows unpacked into
# /opt/qt5-mingw<bits>; the tests run under Wine. Included by mingw64.cmake and mingw32.cmake, which set
# kvor_mingw_triple and kvor_mingw_bits.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${kvor_mingw_triple})
set(CMAKE_C_COMPILER ${kvor_mingw_triple}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${kvor_mingw_triple}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${kvor_mingw_triple}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /opt/qt5-mingw${kvor_mingw_bits} /usr/${kvor_mingw_triple}-w64-mingw32)
set(CMAKE_PREFIX_PATH /opt/qt5-mingw${kvor_mingw_bits})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
