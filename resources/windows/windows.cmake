# Windows: version information, a run folder that runs on a Windows machine as it is, and the setup
# program (NSIS) that installs it.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KVOR_WINDOWS_ARCH x64)
    set(kvor_gcc_runtime libgcc_s_seh-1.dll)
else()
    set(KVOR_WINDOWS_ARCH x86)
    set(kvor_gcc_runtime libgcc_s_dw2-1.dll)
endif()

# Version information of a program or library: its description, file name and version.
function(kvor_version_info target file description)
    set(KVOR_FILE_DESCRIPTION "${description}")
    set(KVOR_ORIGINAL_FILENAME "${file}")
    get_target_property(type ${target} TYPE)
    set(KVOR_FILE_TYPE VFT_APP)
    if(type STREQUAL "SHARED_LIBRARY")
        set(KVOR_FILE_TYPE VFT_DLL)
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${KVOR_WINDOWS_DIR}/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
set(KVOR_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
kvor_version_info(kvorsound kvorsound.exe "KVOR Sound")
if(TARGET engine)
    kvor_version_info(engine engine.dll "KVOR Sound engine")
endif()
if(TARGET kvorapo)
    kvor_version_info(kvorapo kvorapo.dll "KVOR Sound audio component")
endif()

# The MinGW runtime the program, the engine and Qt are built against.
set(KVOR_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libwinpthread-1.dll ${kvor_gcc_runtime})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" ABSOLUTE)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime library ${dll} was not found")
    endif()
    list(APPEND KVOR_MINGW_RUNTIME ${path})
    list(APPEND kvor_runtime_in_run ${KVOR_RUN_DIR}/${dll})
endforeach()

# Beside the program: the DLLs it links (Qt), the MinGW runtime, the Windows platform plugin and the
# SQLite driver.
add_custom_command(TARGET kvorsound POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:kvorsound> ${KVOR_MINGW_RUNTIME}
        ${KVOR_RUN_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KVOR_RUN_DIR}/platforms ${KVOR_RUN_DIR}/sqldrivers
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>
        ${KVOR_RUN_DIR}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt5::QSQLiteDriverPlugin> ${KVOR_RUN_DIR}/sqldrivers
    # The runtime comes with its debugging information: 25 MB that nobody running the program needs.
    COMMAND ${CMAKE_STRIP} --strip-debug ${kvor_runtime_in_run}
    COMMAND_EXPAND_LISTS)

# The setup program: a per-user installation of the run folder.
find_program(KVOR_MAKENSIS makensis)
if(KVOR_MAKENSIS)
    set(KVOR_SETUP_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the setup program goes")
    set(KVOR_SETUP ${KVOR_SETUP_DIR}/kvorsound-${KVOR_VERSION}-${KVOR_WINDOWS_ARCH}-setup.exe)
    set(files ${CMAKE_BINARY_DIR}/installfiles.nsh)
    add_custom_command(OUTPUT ${KVOR_SETUP}
        COMMAND ${CMAKE_COMMAND} -DRUN_DIR=${KVOR_RUN_DIR} -DOUT=${files}
            -P ${KVOR_WINDOWS_DIR}/installfiles.cmake
        COMMAND ${KVOR_MAKENSIS} -V2 -NOCD -DVERSION=${KVOR_VERSION} -DVERSION_NUMBER=${PROJECT_VERSION}
            -DARCH=${KVOR_WINDOWS_ARCH}
            -DRUN_DIR=${KVOR_RUN_DIR} -DRESOURCES=${CMAKE_SOURCE_DIR}/resources -DFILES=${files}
            -DOUTFILE=${KVOR_SETUP} ${KVOR_WINDOWS_DIR}/kvorsound.nsi
        DEPENDS ${KVOR_WINDOWS_DIR}/kvorsound.nsi ${KVOR_WINDOWS_DIR}/installfiles.cmake
            ${KVOR_WINDOWS_DIR}/setup-side.bmp ${KVOR_WINDOWS_DIR}/licence-en.txt ${KVOR_WINDOWS_DIR}/licence-ru.txt
            kvorsound engine kvor_translations
            $<TARGET_FILE:kvorsound> $<TARGET_FILE:engine>
        COMMENT "Building the setup program ${KVOR_SETUP}"
        VERBATIM)
    add_custom_target(kvor_setup ALL DEPENDS ${KVOR_SETUP})
endif()

# The audio setup program (the component of the Windows audio service).
include(${KVOR_WINDOWS_DIR}/audiosetup.cmake)
