; The Corvane uninstaller, corvane-uninstall.exe in a player's Plugins folder:
; removes gen_corvane.dll beside it, the logon entry of that folder's player, the
; folder's programs-list entry, and itself. Built by the "dist" target before the
; installer, which carries it:
;   makensis -DVERSION=2.5.3 -DOUTFILE=<corvane-uninstall.exe> corvane-uninstall.nsi
; It is a program of its own rather than NSIS's uninstaller, which hands over to
; a copy of itself and answers 0 before anything is removed: this one runs in
; place and answers when it is done. Silent use: corvane-uninstall.exe /S.
; Exit codes: 0 uninstalled, 1 cancelled by the user, 2 refused (the player
; running, or its DLL loaded).
; "/CLEANUP=<uninstaller>" is its own: a copy of it in the temporary folder
; deletes the uninstaller once that has ended, since no program can delete its
; own file while it runs.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!ifndef VERSION | OUTFILE
  !error "define VERSION and OUTFILE"
!endif

!include "corvane.nsh"

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} uninstall"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
InstallButtonText "Uninstall"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} uninstall"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}; MIT licence"

!include "MUI2.nsh"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Are you sure you want to quit without removing ${PRODUCT}?"
!define MUI_WELCOMEPAGE_TITLE "Removing ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This removes ${PRODUCT} from $EXEDIR: the plug-in ${PLUGIN_FILE} and this uninstaller, nothing else. The other plug-ins in that folder stay, and so do the player's settings, ${PRODUCT}'s saved settings among them.$\r$\n$\r$\nPlease close Winamp before you go on."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE WelcomePageLeave
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Removing ${PRODUCT}"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while ${PRODUCT} is removed from $EXEDIR."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Removed"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${PRODUCT} was removed from $EXEDIR."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Not removed"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "${PRODUCT} is still installed in $EXEDIR."
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!define STILL_LOADED "Winamp is running, or another program has $EXEDIR\${PLUGIN_FILE} loaded.$\r$\n$\r$\nPlease close it, then choose Retry."

; Deletes the uninstaller named by /CLEANUP= once it can, then ends. Only a file
; of the uninstaller's name is touched.
Function CleanUp
  ${GetFileName} $R8 $1
  ${If} $1 == "${UNINSTALLER}"
    StrCpy $2 0
    ${Do}
      Delete $R8
      ${IfNot} ${FileExists} $R8
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $2 $2 + 1
    ${LoopUntil} $2 >= 300
  ${EndIf}
  ; The copy itself goes at the next start of Windows.
  Delete /REBOOTOK "$EXEPATH"
  SetErrorLevel 0
  Quit
FunctionEnd

Function .onInit
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/CLEANUP=" $R8
  ${IfNot} ${Errors}
    Call CleanUp
  ${EndIf}
  ${If} ${Silent}
    StrCpy $R0 $EXEDIR
    Call PlayerRunning
    ${If} $0 == 1
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; A running player is caught before anything happens, where the user can still
; close it or stay on the first page.
Function WelcomePageLeave
  StrCpy $R0 $EXEDIR
  check:
  Call PlayerRunning
  ${If} $0 == 1
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${STILL_LOADED}" IDRETRY check
    Abort
  ${EndIf}
FunctionEnd

Section "Remove"
  ; The DLL first: while a player holds it, nothing else may go either.
  retry:
  ClearErrors
  Delete "$EXEDIR\${PLUGIN_FILE}"
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${STILL_LOADED} Cancel leaves ${PRODUCT} installed." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; The logon entry starts the player it was written for; another installation's
  ; stays.
  ${GetParent} $EXEDIR $1
  ReadRegStr $2 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  StrCpy $3 '"$1\'
  StrLen $4 $3
  StrCpy $5 $2 $4
  ${If} $5 == $3
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  StrCpy $R0 $EXEDIR
  Call FindEntry
  ${If} $EntryKey != ""
    DeleteRegKey HKLM $EntryKey
  ${EndIf}

  GetTempFileName $1
  CopyFiles /SILENT "$EXEPATH" $1
  Exec '"$1" /S /CLEANUP="$EXEPATH"'
SectionEnd
