; The audio setup program: puts the audio component (kvorapo.dll) that shapes the sound inside the
; Windows audio service on this machine. Needs an administrator. Running it again repairs (a device
; whose driver was reinstalled gets the component back); its uninstaller puts every device's effects
; back as they were.
; makensis -DVERSION=1.4a -DVERSION_NUMBER=1.4 -DARCH=x64|x86 -DCOMPONENT=<kvorapo.dll> -DTOOL=<kvoraudiosetup.exe>
;          -DRESOURCES=<resources> -DOUTFILE=<setup.exe> kvorsound-audio.nsi
;
; The work itself is kvoraudiosetup.exe's (registration, the unsigned-effects switch, the channel folder,
; every playback device's effects, the audio service's restart); this script copies the files and
; shows what it said.

Unicode true
!if ${ARCH} == x64
    Target amd64-unicode
!else
    Target x86-unicode
!endif
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "KVOR Sound Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
!if ${ARCH} == x64
    InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
    InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
Icon "${RESOURCES}\kvorsound.ico"
UninstallIcon "${RESOURCES}\kvorsound.ico"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_NUMBER}.0.0"
VIFileVersion "${VERSION_NUMBER}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} (${ARCH}) setup"
VIAddVersionKey /LANG=0 "CompanyName" "KVOR"
VIAddVersionKey /LANG=0 "LegalCopyright" "KVOR"

!define MUI_ICON "${RESOURCES}\kvorsound.ico"
!define MUI_UNICON "${RESOURCES}\kvorsound.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH ; asks for the restart when a file in use goes at the next start
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString NeedX64 ${LANG_ENGLISH} "This is the 32-bit ${PRODUCT}: on 64-bit Windows the audio service loads 64-bit components only. Use the x64 audio setup program."
LangString NeedX64 ${LANG_RUSSIAN} "Это 32-разрядная программа установки ${PRODUCT}: в 64-разрядной Windows звуковая служба загружает только 64-разрядные компоненты. Используйте программу установки x64."
LangString Need64Bit ${LANG_ENGLISH} "This is the 64-bit ${PRODUCT}: use the x86 audio setup program on 32-bit Windows."
LangString Need64Bit ${LANG_RUSSIAN} "Это 64-разрядная программа установки ${PRODUCT}: в 32-разрядной Windows используйте программу установки x86."
LangString StepsFailed ${LANG_ENGLISH} "Some steps did not succeed (see the details). Run this setup again to repair."
LangString StepsFailed ${LANG_RUSSIAN} "Некоторые шаги не удались (см. подробности). Запустите эту установку ещё раз для исправления."
LangString RestoreFailed ${LANG_ENGLISH} "Some devices' effects could not be put back (see the details); what was kept stays in the registry under HKLM\SOFTWARE\KVOR Sound\Audio."
LangString RestoreFailed ${LANG_RUSSIAN} "Не удалось вернуть эффекты некоторых устройств (см. подробности); сохранённое остаётся в реестре в HKLM\SOFTWARE\KVOR Sound\Audio."

Function .onInit
    SetShellVarContext all
!if ${ARCH} == x64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "$(Need64Bit)" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
!else
    ${If} ${RunningX64}
        MessageBox MB_ICONSTOP "$(NeedX64)" /SD IDOK
        Abort
    ${EndIf}
!endif
FunctionEnd

Function un.onInit
    SetShellVarContext all
!if ${ARCH} == x64
    SetRegView 64
!endif
FunctionEnd

; The audio graph keeps the component loaded, so a file in use cannot be overwritten: it is moved aside
; (a loaded DLL can be renamed) and removed at the next start of Windows.
Function MoveComponentAside
    Delete "$INSTDIR\kvorapo.dll.old*" ; earlier ones no longer loaded
    IfFileExists "$INSTDIR\kvorapo.dll" 0 done
    ClearErrors
    Delete "$INSTDIR\kvorapo.dll"
    IfErrors 0 done
    StrCpy $1 0
    next:
        IntOp $1 $1 + 1
        IfFileExists "$INSTDIR\kvorapo.dll.old$1" next
    ClearErrors
    Rename "$INSTDIR\kvorapo.dll" "$INSTDIR\kvorapo.dll.old$1"
    Delete /REBOOTOK "$INSTDIR\kvorapo.dll.old$1"
    done:
FunctionEnd

Section "${PRODUCT}"
    SectionIn RO
    SetOutPath "$INSTDIR"
    Call MoveComponentAside
    File "${COMPONENT}"
    File "${TOOL}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    nsExec::ExecToLog '"$INSTDIR\kvoraudiosetup.exe" install "$INSTDIR\kvorapo.dll"'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONEXCLAMATION "$(StepsFailed)" /SD IDOK
    ${EndIf}

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "KVOR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.${PRODUCT}"
    nsExec::ExecToLog '"$INSTDIR\kvoraudiosetup.exe" uninstall "$INSTDIR\kvorapo.dll"'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONEXCLAMATION "$(RestoreFailed)" /SD IDOK
    ${EndIf}
    Delete /REBOOTOK "$INSTDIR\kvorapo.dll"
    Delete /REBOOTOK "$INSTDIR\kvorapo.dll.old*"
    Delete "$INSTDIR\kvoraudiosetup.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
    ; Empty unless a device's values could not be put back.
    DeleteRegKey /ifempty HKLM "SOFTWARE\KVOR Sound\Audio\Endpoints"
    DeleteRegKey /ifempty HKLM "SOFTWARE\KVOR Sound\Audio"
    DeleteRegKey /ifempty HKLM "SOFTWARE\KVOR Sound"
    DeleteRegKey HKLM "${UNINSTALL_KEY}" ; the last step
SectionEnd
