# Windows x64 (see mingw.cmake).
set(kvor_mingw_triple x86_64)
set(kvor_mingw_bits 64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
