; The setup program: installs the run folder for the current user (no administrator rights) into
; $LOCALAPPDATA\Programs\KVOR Sound, where config/ beside the program stays writable.
; makensis -DVERSION=1.4 -DARCH=x64|x86 -DRUN_DIR=<run folder> -DRESOURCES=<resources> -DFILES=<list>
;          -DOUTFILE=<setup.exe> kvorsound.nsi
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
!include x64.nsh

!define PRODUCT "KVOR Sound"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${RESOURCES}\kvorsound.ico"
UninstallIcon "${RESOURCES}\kvorsound.ico"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} (${ARCH}) setup"
VIAddVersionKey /LANG=0 "CompanyName" "KVOR"
VIAddVersionKey /LANG=0 "LegalCopyright" "KVOR"

!define MUI_ICON "${RESOURCES}\kvorsound.ico"
!define MUI_UNICON "${RESOURCES}\kvorsound.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kvorsound.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your profiles stay unless you tick them below."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
    SetShellVarContext current
!if ${ARCH} == x64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "This is the 64-bit ${PRODUCT}: use the x86 setup program on 32-bit Windows." /SD IDOK
        Abort
    ${EndIf}
!endif
FunctionEnd

Section "${PRODUCT}"
    SectionIn RO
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

Section "un.${PRODUCT}" un_program
    SectionIn RO
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The program's own start with Windows goes with it.
    DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "${PRODUCT}"
    RMDir "$INSTDIR"
SectionEnd

; Off unless ticked, or given /REMOVEPROFILES on the command line (silent uninstall).
Section /o "un.Profiles and settings" un_profiles
    RMDir /r "$INSTDIR\config"
    RMDir "$INSTDIR"
SectionEnd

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
