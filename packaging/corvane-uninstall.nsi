; The Corvane uninstaller, corvane-uninstall.exe in a player's Plugins folder:
; removes gen_corvane.dll beside it, the logon entry of that folder's player, the
; folder's programs-list entry, and itself. Built by the "dist" target before the
; installer, which carries it:
;   makensis -DVERSION=<version> -DOUTFILE=<corvane-uninstall.exe> corvane-uninstall.nsi
; It is a program of its own rather than NSIS's uninstaller, which hands over to
; a copy of itself and answers 0 before anything is removed: this one runs in
; place and answers when it is done. Silent use: corvane-uninstall.exe /S.
; Exit codes: 0 uninstalled, 1 cancelled by the user, 2 refused (no administrator
; rights, the player running, or its DLL loaded), 3 nothing of Corvane installed
; in its folder (nothing removed).
; "/CLEANUP=<process handle>:<uninstaller>" is its own: a copy of it in the
; temporary folder, handed a handle of the uninstaller's process, waits for that
; process to end and then deletes the uninstaller, since no program can delete
; its own file while it runs.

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

Var Removes       ; what this run removes, one line each, for the first page
Var HasDll        ; 1 when the plug-in is beside the uninstaller
Var HasLogon      ; 1 when the logon entry starts this folder's player

!include "MUI2.nsh"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Are you sure you want to quit without removing ${PRODUCT}?"
!define MUI_WELCOMEPAGE_TITLE "Removing ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This removes ${PRODUCT} from $EXEDIR:$\r$\n$Removes$\r$\nNothing else: the other plug-ins in that folder stay, and so do the player's settings, ${PRODUCT}'s saved settings among them, and its kept positions of long files, corvane_positions.txt beside the player's winamp.ini in its settings folder. That file lists the files you played by their full paths: you may delete it.$\r$\n$\r$\nPlease close Winamp before you go on."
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

!define NEEDS_ADMIN "The uninstaller needs administrator rights, and this run has none. It removes this folder's entry from the list of installed programs of the whole computer (HKEY_LOCAL_MACHINE), which only an administrator may change. Run it as administrator. Nothing was removed."
!define STILL_LOADED "Winamp is running, or another program has $EXEDIR\${PLUGIN_FILE} loaded.$\r$\n$\r$\nPlease close it, then choose Retry."

; Waits for the uninstaller's process, whose handle it inherited, to end, however
; long its last page stays open; deletes the uninstaller then, or, when even a
; few seconds later it cannot, at the next start of Windows. Only a file of the
; uninstaller's name is touched.
Function CleanUp
  StrCpy $1 $R8
  StrCpy $2 0
  ${Do}
    StrCpy $3 $R8 1 $2
    ${If} $3 == ":"
    ${OrIf} $3 == ""
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $4 $R8 $2
  IntOp $2 $2 + 1
  StrCpy $R8 $R8 "" $2
  ; INFINITE: the original ends when its user closes it.
  System::Call 'kernel32::WaitForSingleObject(p $4, i -1) i.r5'
  System::Call 'kernel32::CloseHandle(p $4)'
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
    ${LoopUntil} $2 >= 50
    ; Held by another program (a virus scanner, say): at the next start of Windows.
    Delete /REBOOTOK $R8
  ${EndIf}
  ; The copy itself goes at the next start of Windows.
  Delete /REBOOTOK "$EXEPATH"
  SetErrorLevel 0
  Quit
FunctionEnd

; $0 = 1 when the logon entry $1 (a command line: the player's executable, quoted,
; and its arguments) starts the player of this folder, whatever the spelling.
Function LogonStartsThisPlayer
  Push $R0
  Push $R1
  StrCpy $0 0
  StrCpy $2 $1 1
  ${If} $2 == '"'
    StrCpy $1 $1 "" 1
    StrCpy $3 0
    ${Do}
      StrCpy $2 $1 1 $3
      ${If} $2 == '"'
      ${OrIf} $2 == ""
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
    StrCpy $1 $1 $3
    ${GetParent} $1 $R1
    ${GetParent} $EXEDIR $R0
    ${If} $R1 != ""
      Call SameFolder
    ${EndIf}
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

; What is installed here: $HasDll, $EntryKey, $HasLogon, and $Removes, the list
; the first page shows.
Function FindInstalled
  StrCpy $Removes ""
  StrCpy $HasDll 0
  StrCpy $HasLogon 0
  ${If} ${FileExists} "$EXEDIR\${PLUGIN_FILE}"
    StrCpy $HasDll 1
    StrCpy $Removes "$Removes- the plug-in ${PLUGIN_FILE}$\r$\n"
  ${EndIf}
  StrCpy $R0 $EXEDIR
  Call FindEntry
  ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $1 != ""
    Call LogonStartsThisPlayer
    StrCpy $HasLogon $0
  ${EndIf}
  ${If} $EntryKey != ""
    StrCpy $Removes "$Removes- its entry in the list of installed programs$\r$\n"
  ${EndIf}
  ${If} $HasLogon == 1
    StrCpy $Removes "$Removes- the logon entry ${RUN_VALUE}, which starts this folder's player when you log on$\r$\n"
  ${EndIf}
  StrCpy $Removes "$Removes- this uninstaller$\r$\n"
FunctionEnd

Function .onInit
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/CLEANUP=" $R8
  ${IfNot} ${Errors}
    Call CleanUp
  ${EndIf}
  Call IsAdmin
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONSTOP "${NEEDS_ADMIN}" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
  Call FindInstalled
  ${If} $HasDll == 0
  ${AndIf} $EntryKey == ""
  ${AndIf} $HasLogon == 0
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} is not installed in $EXEDIR: there is no ${PLUGIN_FILE}, no entry of that folder in the list of installed programs and no logon entry of its player. Nothing was removed." /SD IDOK
    SetErrorLevel ${EXIT_NOTHING_INSTALLED}
    Quit
  ${EndIf}
  ${If} ${Silent}
    StrCpy $R0 $EXEDIR
    Call PlayerRunning
    ${If} $0 == 1
      SetErrorLevel ${EXIT_REFUSED}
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
  ; What is there now, not when the first page was shown.
  Call FindInstalled
  ; The DLL first: while a player holds it, nothing else may go either.
  retry:
  ClearErrors
  Delete "$EXEDIR\${PLUGIN_FILE}"
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${STILL_LOADED} Cancel leaves ${PRODUCT} installed." /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}

  ; The logon entry starts the player it was written for; another installation's
  ; stays.
  ${If} $HasLogon == 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  ${If} $EntryKey != ""
    DeleteRegKey HKLM $EntryKey
  ${EndIf}

  ; The copy gets a handle of this process, inherited, to wait for: a process
  ; number could name another process by the time this one has ended.
  GetTempFileName $1
  CopyFiles /SILENT "$EXEPATH" $1
  System::Call 'kernel32::GetCurrentProcess() p.r2'
  ; SYNCHRONIZE (0x00100000), inheritable.
  System::Call 'kernel32::DuplicateHandle(p r2, p r2, p r2, *p .r3, i 0x00100000, i 1, i 0) i.r4'
  ${If} $4 != 0
    ; STARTUPINFOW (68 bytes, its size first) and PROCESS_INFORMATION (16 bytes).
    System::Call '*(i 68, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0) p.r5'
    System::Call '*(i 0, i 0, i 0, i 0) p.r6'
    StrCpy $9 '"$1" /S /CLEANUP=$3:$EXEPATH'
    System::Call 'kernel32::CreateProcessW(p 0, w r9, p 0, p 0, i 1, i 0, p 0, p 0, p r5, p r6) i.r4'
    ${If} $4 != 0
      System::Call '*$6(p .r7, p .r8)'
      System::Call 'kernel32::CloseHandle(p r7)'
      System::Call 'kernel32::CloseHandle(p r8)'
    ${EndIf}
    System::Free $5
    System::Free $6
    System::Call 'kernel32::CloseHandle(p r3)'
  ${EndIf}
  ; No copy to wait for this process: the uninstaller goes at the next start of Windows.
  ${If} $4 == 0
    Delete /REBOOTOK "$EXEPATH"
  ${EndIf}
SectionEnd
