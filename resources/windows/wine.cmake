# The Windows builds' tests run under Wine (the toolchain's emulator, tools/windows/wine.sh) in a prefix of
# this build's own. Wine hands the program no QT_* variable, so the platform comes as an argument.
# Qt's DLLs and the MinGW runtime are found in their folders (KVOR_WINE_DLL_DIRS), and Qt finds its
# plugins beside its DLLs.
set(KVOR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix of the tests")
get_target_property(kvor_qt_core Qt5::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(kvor_qt_bin ${kvor_qt_core} DIRECTORY)
set(kvor_dll_dirs ${kvor_qt_bin})
foreach(dll ${KVOR_MINGW_RUNTIME})
    get_filename_component(dir ${dll} DIRECTORY)
    string(APPEND kvor_dll_dirs ":${dir}")
endforeach()
set(KVOR_TEST_GUI_ARGS -platform offscreen)
set(KVOR_TEST_ENV "KVOR_WINEPREFIX=${KVOR_WINEPREFIX}" "KVOR_WINE_DLL_DIRS=${kvor_dll_dirs}")
set(KVOR_TEST_PROPERTIES SKIP_RETURN_CODE 77)
