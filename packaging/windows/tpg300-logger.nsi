; SPDX-License-Identifier: GPL-3.0-or-later
; The setup program of tpg300-logger for 64-bit Windows (Debian's NSIS):
;   makensis -DVERSION=x.y.z -DSTAGE=<cmake --install folder> -DOUTFILE=<setup.exe> tpg300-logger.nsi
; Silent install: tpg300-logger-setup.exe /S [/SERVICE] [/LANG=fr|en] [/D=C:\folder]
;   /SERVICE also installs and starts the service (tpg300-logd), unselected otherwise.
; Uninstall: the uninstaller in the installation folder, /S for silence.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include x64.nsh

!define APP "tpg300-logger"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "TPG 300 Logger"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\TPG300 Logger"
InstallDirRegKey HKLM "Software\${APP}" "InstallDir"
BrandingText "${APP} ${VERSION}"

!define MUI_ICON "${STAGE}\tpg300-logger.ico"
!define MUI_UNICON "${STAGE}\tpg300-logger.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; French first: the interface's own language, and the default.
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"

; The Start-menu entries, in the installation's language.
LangString MenuFolder ${LANG_FRENCH} "Enregistreur TPG 300"
LangString MenuFolder ${LANG_ENGLISH} "TPG 300 Logger"
LangString LoggerEntry ${LANG_FRENCH} "Enregistreur TPG 300"
LangString LoggerEntry ${LANG_ENGLISH} "TPG 300 Logger"
LangString UninstallEntry ${LANG_FRENCH} "Désinstaller l'enregistreur TPG 300"
LangString UninstallEntry ${LANG_ENGLISH} "Uninstall TPG 300 Logger"
LangString SectionPrograms ${LANG_FRENCH} "Programmes"
LangString SectionPrograms ${LANG_ENGLISH} "Programs"
LangString SectionService ${LANG_FRENCH} "Service Windows (enregistrement sans session ouverte)"
LangString SectionService ${LANG_ENGLISH} "Windows service (logging with nobody logged on)"
LangString ServiceFailed ${LANG_FRENCH} "Le service n'a pas pu être installé."
LangString ServiceFailed ${LANG_ENGLISH} "The service could not be installed."


Section "!$(SectionPrograms)" SecPrograms
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entries in the Start menu of the user who installs: the logger runs
    ; in the folder "tpg300" of their documents, with config\ and data\ (a
    ; shortcut's working folder is one fixed path, so it cannot be each
    ; user's own).
    SetShellVarContext current
    CreateDirectory "$DOCUMENTS\tpg300\config"
    CreateDirectory "$DOCUMENTS\tpg300\data"
    CreateDirectory "$SMPROGRAMS\$(MenuFolder)"
    SetOutPath "$DOCUMENTS\tpg300"
    CreateShortcut "$SMPROGRAMS\$(MenuFolder)\$(LoggerEntry).lnk" "$INSTDIR\tpg300-logger.exe" "" "$INSTDIR\tpg300-logger.ico"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\$(MenuFolder)\$(UninstallEntry).lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "Software\${APP}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "Software\${APP}" "MenuFolder" "$(MenuFolder)"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "TPG 300 Logger"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\tpg300-logger.ico"
    WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(SectionService)" SecService
    ; The daemon registers itself with the Service Control Manager (its
    ; folder in ProgramData), and starts.
    ExecWait '"$INSTDIR\tpg300-logd.exe" --install-service' $0
    ${If} $0 != 0
        DetailPrint "tpg300-logd --install-service: $0"
        MessageBox MB_ICONEXCLAMATION "$(ServiceFailed)" /SD IDOK
    ${Else}
        WriteRegDWORD HKLM "Software\${APP}" "Service" 1
        ExecWait 'sc.exe start tpg300-logd' $0
    ${EndIf}
SectionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "64-bit Windows is required." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    ${GetParameters} $R0
    ClearErrors
    StrCpy $R2 ""
    ${GetOptions} $R0 "/LANG=" $R2
    ${If} $R2 == "en"
        StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${ElseIf} $R2 == "fr"
        StrCpy $LANGUAGE ${LANG_FRENCH}
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/SERVICE" $R1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecService}
    ${EndIf}
    ${If} $R2 == ""
    ${AndIfNot} ${Silent}
        !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Uninstall"
    ReadRegDWORD $0 HKLM "Software\${APP}" "Service"
    ${If} $0 == 1
        ExecWait 'sc.exe stop tpg300-logd'
        ExecWait '"$INSTDIR\tpg300-logd.exe" --remove-service'
    ${EndIf}
    ReadRegStr $1 HKLM "Software\${APP}" "MenuFolder"
    SetShellVarContext current
    ${If} $1 != ""
        RMDir /r "$SMPROGRAMS\$1"
    ${EndIf}
    ; The programs only: the data and settings folders (Documents\tpg300,
    ; ProgramData\tpg300) are the users' own and stay.
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\tls"
    RMDir /r "$INSTDIR\imageformats"
    RMDir /r "$INSTDIR\translations"
    Delete "$INSTDIR\*.exe"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\tpg300-logger.ico"
    Delete "$INSTDIR\LICENSE"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINST_KEY}"
    DeleteRegKey HKLM "Software\${APP}"
SectionEnd
