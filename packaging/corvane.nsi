; The Corvane installer: copies gen_corvane.dll into the Plugins folder of a Winamp
; installation, writes an uninstaller beside it and an entry in the list of
; installed programs. Built by the "dist" target of the build:
;   makensis -DVERSION=2.5.3 -DDLL=<gen_corvane.dll> -DLICENCE=<LICENCE> -DOUTFILE=<setup.exe> corvane.nsi
; Silent use: setup.exe /S [/D=C:\path\to\Winamp] (/D last, without quotes).
; Exit codes: 0 installed, 1 cancelled by the user, 2 refused (no player in the
; folder, or the player kept running).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!ifndef VERSION | DLL | LICENCE | OUTFILE
  !error "define VERSION, DLL, LICENCE and OUTFILE"
!endif

!define PRODUCT "Corvane"
!define PLUGIN_FILE "gen_corvane.dll"
!define UNINSTALLER "corvane-uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane"
; The player's main window class: present while the player runs.
!define PLAYER_WINDOW_CLASS "Winamp v1.x"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The player's own setup keeps its folder as the default value of this key; the
; list of installed programs is the second place to look (see .onInit).
InstallDir "$PROGRAMFILES\Winamp"
InstallDirRegKey HKCU "Software\Winamp" ""
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "The Corvane project"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Corvane project; MIT licence"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, a general-purpose plug-in for Winamp that restores playback where it was when the player last closed.$\r$\n$\r$\nPlease close Winamp before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder of your Winamp installation: the one that holds winamp.exe and the Plugins folder. ${PRODUCT} goes into its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed. Start Winamp: its options are in the player's Preferences, under $\"Autoplay Options$\"."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; $0 = 1 when the folder in $1 holds the player: its executable and a Plugins folder.
!macro IsPlayerFolder folder
  StrCpy $0 0
  ${If} ${FileExists} "${folder}\winamp.exe"
  ${AndIf} ${FileExists} "${folder}\Plugins\*.*"
    StrCpy $0 1
  ${EndIf}
!macroend

; Waits for the player to be closed: the user closes it and retries, or cancels.
; A silent run does not wait: it stops. $0 = 1 when the player is not running.
!macro WaitForPlayerClosed un
  Function ${un}WaitForPlayerClosed
    StrCpy $0 1
    check:
    FindWindow $1 "${PLAYER_WINDOW_CLASS}"
    StrCmp $1 0 done
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Winamp is running. Please close it, then choose Retry.$\r$\n$\r$\nA plug-in cannot be replaced while the player has it loaded." /SD IDCANCEL IDRETRY check
    StrCpy $0 0
    done:
  FunctionEnd
!macroend
!insertmacro WaitForPlayerClosed ""
!insertmacro WaitForPlayerClosed "un."

Function .onInit
  ; Without the player's own key, the uninstall entry of its setup names the folder.
  ReadRegStr $1 HKCU "Software\Winamp" ""
  ${If} $1 == ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES\Winamp"
    ReadRegStr $1 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp" "UninstallString"
    ${If} $1 != ""
      StrCpy $2 $1 1
      ${If} $2 == '"'
        StrCpy $1 $1 "" 1
        StrCpy $1 $1 -1
      ${EndIf}
      ${GetParent} $1 $1
      StrCpy $INSTDIR $1
    ${EndIf}
  ${EndIf}
  ${If} ${Silent}
    !insertmacro IsPlayerFolder $INSTDIR
    ${If} $0 != 1
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
  Call WaitForPlayerClosed
  ${If} $0 != 1
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; The directory page accepts only a folder that holds the player.
Function .onVerifyInstDir
  !insertmacro IsPlayerFolder $INSTDIR
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

Section "Corvane"
  !insertmacro IsPlayerFolder $INSTDIR
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR does not hold Winamp (winamp.exe and a Plugins folder)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; The player may have been started since the first question.
  Call WaitForPlayerClosed
  ${If} $0 != 1
    SetErrorLevel 2
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR\Plugins"
  SetOverwrite on
  File "/oname=${PLUGIN_FILE}" "${DLL}"
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (Winamp plug-in)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Corvane project"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\Plugins"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR\Plugins" "/M=${PLUGIN_FILE} /S=0K /G=0" $1 $2 $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Function un.onInit
  Call un.WaitForPlayerClosed
  ${If} $0 != 1
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; Removes what the installer put there and nothing more: the player's settings,
; the plug-in's own saved settings among them, stay.
Section "Uninstall"
  Delete "$INSTDIR\${PLUGIN_FILE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
