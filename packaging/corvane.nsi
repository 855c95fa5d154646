; The Corvane installer: copies gen_corvane.dll and the uninstaller into the
; Plugins folder of a Winamp installation and adds an entry for that folder to
; the list of installed programs. Built by the "dist" target of the build:
;   makensis -DVERSION=2.5.3 -DDLL=<gen_corvane.dll> -DUNINSTALLER_EXE=<corvane-uninstall.exe>
;            -DLICENCE=<LICENCE> -DOUTFILE=<setup.exe> corvane.nsi
; Silent use: setup.exe /S [/D=C:\path\to\Winamp] (/D last, without quotes).
; Exit codes: 0 installed, 1 cancelled by the user, 2 refused (no player in the
; folder, a folder named on the command line but not taken, or the player running).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!ifndef VERSION | DLL | UNINSTALLER_EXE | LICENCE | OUTFILE
  !error "define VERSION, DLL, UNINSTALLER_EXE, LICENCE and OUTFILE"
!endif

!include "corvane.nsh"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: an empty $INSTDIR in .onInit means that /D named no folder, and
; the folder is looked up (FindPlayerFolder).
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}; MIT licence"

!include "MUI2.nsh"
!include "WinMessages.nsh"

!define FOLDER_PAGE_TEXT "Choose the folder of your Winamp installation: the one that holds winamp.exe and the Plugins folder. ${PRODUCT} goes into its Plugins folder."
; The folder page's text above the folder field.
!define FOLDER_PAGE_TEXT_CONTROL 1006

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, a general-purpose plug-in for Winamp that restores playback where it was when the player last closed.$\r$\n$\r$\nPlease close Winamp before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "${FOLDER_PAGE_TEXT}"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed. Start Winamp: its options are in the player's Preferences, under $\"Autoplay Options$\"."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

; $0 = 1 when the folder holds the player: its executable and a Plugins folder.
!macro IsPlayerFolder folder
  StrCpy $0 0
  ${If} ${FileExists} "${folder}\winamp.exe"
  ${AndIf} ${FileExists} "${folder}\Plugins\*.*"
    StrCpy $0 1
  ${EndIf}
!macroend

; Refuses, with a reason on screen unless silent, and answers 2.
!macro Refuse text
  MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

; $0 = 1 when the command line still holds a "/D=": NSIS removes the one it
; takes (unquoted, in capitals, last), so any other is a folder it ignored.
Function HasUntakenFolderArgument
  StrCpy $0 0
  StrLen $2 $CMDLINE
  StrCpy $1 0
  ${DoWhile} $1 < $2
    StrCpy $3 $CMDLINE 3 $1
    ${If} $3 == "/D="
      StrCpy $0 1
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

; $INSTDIR = the first recorded folder that still holds the player: the player's
; own key, then the folder of the uninstaller its programs-list entry names. A
; record may outlive its folder. With none, the first record, or the usual folder,
; for the folder page to start from.
Function FindPlayerFolder
  StrCpy $5 ""
  ReadRegStr $4 HKCU "Software\Winamp" ""
  ${If} $4 != ""
    StrCpy $5 $4
    !insertmacro IsPlayerFolder $4
    ${If} $0 == 1
      StrCpy $INSTDIR $4
      Return
    ${EndIf}
  ${EndIf}
  ReadRegStr $4 HKLM "${UNINSTALL_ROOT}\Winamp" "UninstallString"
  ${If} $4 != ""
    StrCpy $1 $4 1
    ${If} $1 == '"'
      StrCpy $4 $4 "" 1
      StrCpy $4 $4 -1
    ${EndIf}
    ${GetParent} $4 $4
    ${If} $5 == ""
      StrCpy $5 $4
    ${EndIf}
    !insertmacro IsPlayerFolder $4
    ${If} $0 == 1
      StrCpy $INSTDIR $4
      Return
    ${EndIf}
  ${EndIf}
  ${If} $5 == ""
    StrCpy $5 "$PROGRAMFILES\Winamp"
  ${EndIf}
  StrCpy $INSTDIR $5
FunctionEnd

; Asks for the player to be closed until it is, or the user gives up: $0 = 1
; when it is closed. A silent run does not wait.
Function WaitForPlayerClosed
  StrCpy $R0 "$INSTDIR\Plugins"
  check:
  Call PlayerRunning
  ${If} $0 == 0
    StrCpy $0 1
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Winamp is running, or another program has $R0\${PLUGIN_FILE} open.$\r$\n$\r$\nPlease close it, then choose Retry. A plug-in cannot be replaced while the player has it loaded." /SD IDCANCEL IDRETRY check
  StrCpy $0 0
FunctionEnd

Function .onInit
  Call HasUntakenFolderArgument
  ${If} $0 == 1
    !insertmacro Refuse "The folder after /D= was not used: /D= must come last, in capitals and without quotation marks, even around spaces."
  ${EndIf}
  ${If} $INSTDIR == ""
    Call FindPlayerFolder
  ${EndIf}
  ${If} ${Silent}
    !insertmacro IsPlayerFolder $INSTDIR
    ${If} $0 != 1
      SetErrorLevel 2
      Abort
    ${EndIf}
    Call WaitForPlayerClosed
    ${If} $0 != 1
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folder page accepts only a folder that holds the player, and says why
; when it does not.
Function .onVerifyInstDir
  !insertmacro IsPlayerFolder $INSTDIR
  ${IfNot} ${Silent}
    FindWindow $1 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $1 ${FOLDER_PAGE_TEXT_CONTROL}
    ${If} $0 == 1
      SendMessage $1 ${WM_SETTEXT} 0 "STR:${FOLDER_PAGE_TEXT}"
    ${Else}
      SendMessage $1 ${WM_SETTEXT} 0 "STR:This folder does not hold Winamp: it needs winamp.exe and a Plugins folder. ${FOLDER_PAGE_TEXT}"
    ${EndIf}
  ${EndIf}
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

; A player started since the first page is caught here, where the user can still
; close it, or stay on the folder page and go back or choose another folder.
Function FolderPageLeave
  Call WaitForPlayerClosed
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

; $0 = the size of the file $R1 in bytes.
Function FileSize
  StrCpy $0 0
  ClearErrors
  FileOpen $1 $R1 r
  ${IfNot} ${Errors}
    FileSeek $1 0 END $0
    FileClose $1
  ${EndIf}
FunctionEnd

Section "Corvane"
  !insertmacro IsPlayerFolder $INSTDIR
  ${If} $0 != 1
    !insertmacro Refuse "$INSTDIR does not hold Winamp (winamp.exe and a Plugins folder)."
  ${EndIf}

  SetOutPath "$INSTDIR\Plugins"
  ; The DLL first: when it cannot be replaced, nothing else has changed yet.
  SetOverwrite try
  ClearErrors
  File "/oname=${PLUGIN_FILE}" "${DLL}"
  ${If} ${Errors}
    !insertmacro Refuse "$INSTDIR\Plugins\${PLUGIN_FILE} could not be replaced: Winamp, or another program, has it open. Nothing was changed; close Winamp and run the installer again."
  ${EndIf}
  SetOverwrite on
  File "/oname=${UNINSTALLER}" "${UNINSTALLER_EXE}"

  StrCpy $R0 "$INSTDIR\Plugins"
  Call FindEntry
  ${If} $EntryKey == ""
    StrCpy $EntryKey $FreeKey
  ${EndIf}
  ${If} $EntryKey == ""
    !insertmacro Refuse "The list of installed programs has no room for another ${PRODUCT} entry; uninstall an unused one first."
  ${EndIf}
  WriteRegStr HKLM $EntryKey "DisplayName" "${PRODUCT} ${VERSION} (Winamp plug-in, $INSTDIR)"
  WriteRegStr HKLM $EntryKey "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM $EntryKey "DisplayIcon" '"$INSTDIR\Plugins\${UNINSTALLER}",0'
  WriteRegStr HKLM $EntryKey "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM $EntryKey "InstallLocation" "$INSTDIR\Plugins"
  WriteRegStr HKLM $EntryKey "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM $EntryKey "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM $EntryKey "NoModify" 1
  WriteRegDWORD HKLM $EntryKey "NoRepair" 1
  StrCpy $R1 "$INSTDIR\Plugins\${PLUGIN_FILE}"
  Call FileSize
  StrCpy $2 $0
  StrCpy $R1 "$INSTDIR\Plugins\${UNINSTALLER}"
  Call FileSize
  IntOp $2 $2 + $0
  IntOp $2 $2 + 1023
  IntOp $2 $2 / 1024
  WriteRegDWORD HKLM $EntryKey "EstimatedSize" $2
SectionEnd
