# The audio setup program (NSIS, needs an administrator): kvorsound-audio-<version>-<arch>-setup.exe
# beside the panel's setup, with the audio component (kvorapo.dll) and the tool that does the
# registry work (kvoraudiosetup.exe). A copy named kvorsound-audio-setup.exe goes into the run folder,
# so that the panel's setup installs it beside the program: its finish and the settings dialog offer to
# run it.
if(KVOR_MAKENSIS AND TARGET kvorapo AND TARGET kvoraudiosetup)
    set(KVOR_AUDIO_SETUP ${KVOR_SETUP_DIR}/kvorsound-audio-${KVOR_VERSION}-${KVOR_WINDOWS_ARCH}-setup.exe)
    set(run_copy ${KVOR_RUN_DIR}/kvorsound-audio-setup.exe)
    add_custom_command(OUTPUT ${KVOR_AUDIO_SETUP} ${run_copy}
        COMMAND ${KVOR_MAKENSIS} -V2 -NOCD -DVERSION=${KVOR_VERSION} -DVERSION_NUMBER=${PROJECT_VERSION}
            -DARCH=${KVOR_WINDOWS_ARCH}
            -DCOMPONENT=$<TARGET_FILE:kvorapo> -DTOOL=$<TARGET_FILE:kvoraudiosetup>
            -DRESOURCES=${CMAKE_SOURCE_DIR}/resources -DOUTFILE=${KVOR_AUDIO_SETUP}
            ${KVOR_WINDOWS_DIR}/kvorsound-audio.nsi
        COMMAND ${CMAKE_COMMAND} -E copy ${KVOR_AUDIO_SETUP} ${run_copy}
        DEPENDS ${KVOR_WINDOWS_DIR}/kvorsound-audio.nsi kvorapo kvoraudiosetup
            $<TARGET_FILE:kvorapo> $<TARGET_FILE:kvoraudiosetup>
        COMMENT "Building the audio setup program ${KVOR_AUDIO_SETUP}"
        VERBATIM)
    add_custom_target(kvor_audio_setup ALL DEPENDS ${KVOR_AUDIO_SETUP})
    if(TARGET kvor_setup)
        # The panel's setup carries the run folder's copy.
        add_custom_command(OUTPUT ${KVOR_SETUP} APPEND DEPENDS ${run_copy})
    endif()
endif()
