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
