; The setup program: installs the run folder for the current user (no administrator rights) into
; $LOCALAPPDATA\Programs\KVOR Sound, where config/ beside the program stays writable.
; makensis -DVERSION=1.4a -DVERSION_NUMBER=1.4 -DARCH=x64|x86 -DRUN_DIR=<run folder>
;          -DRESOURCES=<resources> -DFILES=<list> -DOUTFILE=<setup.exe> kvorsound.nsi
; VERSION is the version users read, VERSION_NUMBER its numbers (for the file's version information).
; FILES lists what the uninstaller removes (installfiles.cmake).

Unicode true
!if ${ARCH} == x64
    Target amd64-unicode
!else
    Target x86-unicode
!endif
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "KVOR Sound"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The channel on which the running program listens for later starts: \\.\pipe\<CHANNEL>-<user name>.
!define CHANNEL "eq_run_protect2"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${RESOURCES}\kvorsound.ico"
UninstallIcon "${RESOURCES}\kvorsound.ico"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_NUMBER}.0.0"
VIFileVersion "${VERSION_NUMBER}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} (${ARCH}) setup"
VIAddVersionKey /LANG=0 "CompanyName" "KVOR"
VIAddVersionKey /LANG=0 "LegalCopyright" "KVOR"

; ---- Pages --------------------------------------------------------------------------------------------

!define MUI_ICON "${RESOURCES}\kvorsound.ico"
!define MUI_UNICON "${RESOURCES}\kvorsound.ico"
!define MUI_ABORTWARNING
; The picture of the welcome and finish pages (tools/artgen --setup-picture), drawn at twice the size
; of the place it fills at 100 %, so that it stays sharp at larger display scales.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${RESOURCES}\windows\setup-side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${RESOURCES}\windows\setup-side.bmp"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE $(licence)
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

; The finish page: it offers to start the program.
!define MUI_FINISHPAGE_RUN "$INSTDIR\kvorsound.exe"
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP $(un_components_top)
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; ---- Languages: the setup program speaks the language of Windows, Russian or English ------------------

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LicenseLangString licence ${LANG_ENGLISH} "${RESOURCES}\windows\licence-en.txt"
LicenseLangString licence ${LANG_RUSSIAN} "${RESOURCES}\windows\licence-ru.txt"

LangString only_64_bit ${LANG_ENGLISH} "This is the 64-bit ${PRODUCT}: use the x86 setup program on 32-bit Windows."
LangString only_64_bit ${LANG_RUSSIAN} "Это 64-битный ${PRODUCT}: на 32-битной Windows используйте программу установки x86."
LangString still_running ${LANG_ENGLISH} "${PRODUCT} is still running. Quit it (the tray icon's menu, $\"Quit$\") and press Retry."
LangString still_running ${LANG_RUSSIAN} "${PRODUCT} ещё работает. Закройте программу (меню значка в трее, $\"Выход$\") и нажмите «Повтор»."
LangString un_components_top ${LANG_ENGLISH} "Your profiles stay unless you tick them below."
LangString un_components_top ${LANG_RUSSIAN} "Ваши профили останутся, если не отметить их ниже."
LangString un_profiles_name ${LANG_ENGLISH} "Profiles and settings"
LangString un_profiles_name ${LANG_RUSSIAN} "Профили и настройки"
LangString un_program_description ${LANG_ENGLISH} "The program, its engine, languages and fonts, the Start menu entry and the start with Windows."
LangString un_program_description ${LANG_RUSSIAN} "Программа, её движок, языки и шрифты, ярлык в меню «Пуск» и автозапуск вместе с Windows."
LangString un_profiles_description ${LANG_ENGLISH} "Your equalizer profiles, the chosen language and the on/off state (the config folder). Kept unless ticked, for a later installation."
LangString un_profiles_description ${LANG_RUSSIAN} "Ваши профили эквалайзера, выбранный язык и состояние вкл./выкл. (папка config). Остаются, если не отмечены, для следующей установки."

; ---- A running copy -----------------------------------------------------------------------------------

; Windows keeps a running program's files from being replaced or removed: a running copy of this user's
; is asked on its channel to quit (the orderly way, so a pending change is stored), and the setup waits
; until it has ended. A copy that does not end (one too old to know the request) is the user's to quit.
!macro QUIT_RUNNING_COPY un
Function ${un}quitRunningCopy
    ReadEnvStr $0 USERNAME
    StrCpy $0 "\\.\pipe\${CHANNEL}-$0"
retry:
    ; GENERIC_WRITE, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w r0, i 0x40000000, i 0, p 0, i 3, i 0, p 0) p .r1'
    ${If} $1 P= -1
        Return ; no copy listens
    ${EndIf}
    System::Call 'kernel32::WriteFile(p r1, m "quit$\n", i 5, *i .r2, p 0)'
    System::Call 'kernel32::CloseHandle(p r1)'
    ; Up to 10 s: the channel goes with the copy's window, the program file is free once it has ended.
    StrCpy $2 0
    ${Do}
        Sleep 100
        IntOp $2 $2 + 1
        System::Call 'kernel32::WaitNamedPipeW(w r0, i 1) i .r3 ?e'
        Pop $4
        ${If} $3 = 0
        ${AndIf} $4 = 2 ; ERROR_FILE_NOT_FOUND
            ${IfNot} ${FileExists} "$INSTDIR\kvorsound.exe"
                Return
            ${EndIf}
            ClearErrors
            FileOpen $5 "$INSTDIR\kvorsound.exe" a
            ${IfNot} ${Errors}
                FileClose $5
                Return
            ${EndIf}
        ${EndIf}
    ${LoopUntil} $2 >= 100
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(still_running)" /SD IDCANCEL IDRETRY retry
    Abort
FunctionEnd
!macroend
!insertmacro QUIT_RUNNING_COPY ""
!insertmacro QUIT_RUNNING_COPY "un."

; ---- Installation -------------------------------------------------------------------------------------

Function .onInit
    SetShellVarContext current
!if ${ARCH} == x64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "$(only_64_bit)" /SD IDOK
        Abort
    ${EndIf}
!endif
FunctionEnd

Section "${PRODUCT}"
    SectionIn RO
    Call quitRunningCopy
    SetOutPath "$INSTDIR"
    File /r /x config "${RUN_DIR}\*.*"
    CreateDirectory "$INSTDIR\config"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kvorsound.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kvorsound.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "KVOR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; ---- Uninstallation -----------------------------------------------------------------------------------

Section "un.${PRODUCT}" un_program
    SectionIn RO
    Call un.quitRunningCopy
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The program's own start with Windows goes with it.
    DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "${PRODUCT}"
    RMDir "$INSTDIR"
SectionEnd

; Off unless ticked, or given /REMOVEPROFILES on the command line (silent uninstall).
Section /o "un.$(un_profiles_name)" un_profiles
    RMDir /r "$INSTDIR\config"
    RMDir "$INSTDIR"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${un_program} $(un_program_description)
    !insertmacro MUI_DESCRIPTION_TEXT ${un_profiles} $(un_profiles_description)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
    SetShellVarContext current
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEPROFILES" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${un_profiles} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; The end: the offer to install the audio component (the audio setup program beside the program; it asks
; for an administrator), unless this version of it is installed already. The x86 one serves 32-bit
; Windows only: on 64-bit Windows the audio service takes the x64 component.
LangString OfferAudio ${LANG_ENGLISH} "To shape the sound of every program, ${PRODUCT} needs its audio component in the Windows audio service. Install it now? (This asks for an administrator.)"
LangString OfferAudio ${LANG_RUSSIAN} "Чтобы менять звук всех программ, ${PRODUCT} нужен его звуковой компонент в звуковой службе Windows. Установить его сейчас? (Потребуются права администратора.)"
Function .onInstSuccess
    IfFileExists "$INSTDIR\kvorsound-audio-setup.exe" 0 done
!if ${ARCH} == x64
    SetRegView 64
!else
    ${If} ${RunningX64}
        Goto done ; 64-bit Windows needs the x64 audio setup program
    ${EndIf}
!endif
    ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVOR Sound Audio" "DisplayVersion"
    SetRegView default
    StrCmp $0 "${VERSION}" done
    MessageBox MB_YESNO|MB_ICONQUESTION "$(OfferAudio)" /SD IDNO IDNO done
    ExecShell "open" "$INSTDIR\kvorsound-audio-setup.exe"
    done:
FunctionEnd
