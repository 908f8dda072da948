# cmake --install build --prefix <folder>: the program keeps its data beside itself, so everything goes
# into that one folder (the program, the engine library, lang/ and an empty config/), and a Desktop Entry
# that points there goes where the desktop's menu looks for one.

install(TARGETS kvorsound RUNTIME DESTINATION .)
if(TARGET engine)
    install(TARGETS engine LIBRARY DESTINATION . RUNTIME DESTINATION .)
endif()
install(DIRECTORY ${KVOR_RUN_DIR}/lang DESTINATION .)
if(EXISTS ${KVOR_RUN_DIR}/fonts)
    install(DIRECTORY ${KVOR_RUN_DIR}/fonts DESTINATION .)
endif()
# An existing config/ and the profiles in it are left as they are.
install(DIRECTORY DESTINATION config)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/img/logo.png DESTINATION . RENAME kvorsound.png)

if(UNIX AND NOT APPLE)
    set(KVOR_APPLICATIONS_DIR "" CACHE PATH
        "Where the Desktop Entry goes; empty: share/applications of a system prefix, else the user's menu")
    set(desktop_entry_code [[
        set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        set(apps "@KVOR_APPLICATIONS_DIR@")
        if(NOT apps)
            if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?$")
                set(apps "${prefix}/share/applications")
            elseif(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
                set(apps "$ENV{XDG_DATA_HOME}/applications")
            else()
                set(apps "$ENV{HOME}/.local/share/applications")
            endif()
        endif()
        # Exec= quoting of the Desktop Entry format: the path in double quotes with ", `, $ and \
        # escaped, then every backslash doubled once more for the string value.
        set(exec "${CMAKE_INSTALL_PREFIX}/kvorsound")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        string(REGEX REPLACE "([\"`$])" "\\\\\\1" exec "${exec}")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        set(KVOR_DESKTOP_EXEC "\"${exec}\"")
        set(KVOR_DESKTOP_ICON "${CMAKE_INSTALL_PREFIX}/kvorsound.png")
        configure_file("@KVOR_RESOURCES_DIR@/kvorsound.desktop.in" "${apps}/kvorsound.desktop" @ONLY)
        message(STATUS "Installing: ${apps}/kvorsound.desktop")
    ]])
    set(KVOR_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})
    string(CONFIGURE "${desktop_entry_code}" desktop_entry_code @ONLY)
    install(CODE "${desktop_entry_code}")
endif()
