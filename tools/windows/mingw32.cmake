# Windows x86 (see mingw.cmake).
set(kvor_mingw_triple i686)
set(kvor_mingw_bits 32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
