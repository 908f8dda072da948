# cmake --install build --prefix <folder>: the program keeps its data beside itself, so everything goes
# into that one folder (the program, the engine library, lang/ and an empty config/), and a Desktop Entry
# that points there goes where the desktop's menu looks for one.
#
# With KVOR_SYSTEM_LAYOUT (a distribution package): the program in bin/, the engine in
# lib/<multiarch>/kvorsound/, the translations in share/kvorsound/lang/, the icon theme's files, the
# Desktop Entry and the AppStream metainfo under share/, named by the application's id; no config/ (the
# profiles go to each user's data folder).
if(KVOR_SYSTEM_LAYOUT)
    install(TARGETS kvorsound RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(TARGET engine)
        # Loaded by the program, never run: no execute bit.
        install(FILES $<TARGET_FILE:engine> DESTINATION ${KVOR_ENGINE_INSTALL_DIR})
    endif()
    install(DIRECTORY ${KVOR_RUN_DIR}/lang/ DESTINATION ${KVOR_LANG_INSTALL_DIR} FILES_MATCHING PATTERN "*.qm")
    install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    set(KVOR_DESKTOP_EXEC kvorsound)
    set(KVOR_DESKTOP_ICON ${KVOR_APP_ID})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/kvorsound.desktop.in ${CMAKE_BINARY_DIR}/${KVOR_APP_ID}.desktop @ONLY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/kvorsound.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/${KVOR_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/${KVOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_BINARY_DIR}/${KVOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/kvorsound.1)
        install(FILES ${CMAKE_CURRENT_LIST_DIR}/kvorsound.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
    return()
endif()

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
    # The manual page, where man looks under the prefix (add <prefix>/share/man to MANPATH for another).
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/kvorsound.1 DESTINATION share/man/man1)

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
