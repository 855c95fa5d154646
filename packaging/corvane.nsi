; The Corvane installer: copies gen_corvane.dll and the uninstaller into the
; Plugins folder of a Winamp installation and adds an entry for that folder to
; the list of installed programs. Built by the "dist" target of the build:
;   makensis -DVERSION=<version> -DDLL=<gen_corvane.dll> -DUNINSTALLER_EXE=<corvane-uninstall.exe>
;            -DLICENCE=<LICENCE> -DOUTFILE=<setup.exe> corvane.nsi
; Silent use: setup.exe /S [/D=C:\path\to\Winamp] (/D last, without quotes; a
; tab separates arguments as a space does; /S and /D only in capitals).
; Exit codes: 0 installed, 1 cancelled by the user, 2 refused (no administrator
; rights, no player in the folder, a /D= it cannot take exactly, no free
; programs-list entry, or the player running). Everything is decided before the
; first file is copied: a refused run changes nothing.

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
!include "nsDialogs.nsh"

!define NEEDS_ADMIN "${PRODUCT} needs administrator rights, and this run has none. It writes its entry into the list of installed programs of the whole computer (HKEY_LOCAL_MACHINE), for any folder, a portable player's in your own folders too. Run it as administrator. Without the rights, copy ${PLUGIN_FILE} by hand from the zip, corvane-${VERSION}.zip, into the player's Plugins folder: that needs no rights where you may write into that folder, and writes no entry. Nothing was changed."

!define FOLDER_PAGE_TEXT "Choose the folder of your Winamp installation: the one that holds winamp.exe and the Plugins folder, written whole with backslashes. ${PRODUCT} goes into its Plugins folder."
; The folder page's controls, with the numbers of NSIS's own folder page: the
; text above the folder field, and the field.
!define FOLDER_PAGE_TEXT_CONTROL 1006
!define FOLDER_PAGE_FIELD_CONTROL 1019
; A slash in a folder, told apart where the command line says more about it.
!define HOLDS_SLASH "holds a forward slash"
; How /D= is written, told with every refusal of one.
!define FOLDER_ARGUMENT_RULE "Write /D= last, in capitals, without quotation marks (even around spaces), followed by the player's whole folder with backslashes, for example /D=C:\Program Files (x86)\Winamp. Nothing was changed."

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, a general-purpose plug-in for Winamp that restores playback where it was when the player last closed.$\r$\n$\r$\nPlease close Winamp before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
; The folder page is a page of its own rather than NSIS's, which greys Install
; for a folder it cannot take (a relative one, forward slashes, an empty field)
; without a word, before any function of the script is asked.
Page custom FolderPageShow FolderPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR\Plugins. Start Winamp: its options are a page of the player's Preferences (Options, Preferences), $\"Autoplay Options$\" under $\"General Preferences$\"."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

Var Refusal       ; why this run is refused, "" while it is not
Var QuietAsked    ; 1 when /S is among the arguments, taken by NSIS or not
Var EntryPlugins  ; the Plugins folder as the programs-list entry names it
Var PluginsId     ; the identity of the Plugins folder (FolderId)
Var FolderText    ; the folder page's text, its field and its Browse button
Var FolderField
Var FolderBrowse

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
  SetErrorLevel ${EXIT_REFUSED}
  Abort
!macroend

; $0 = 1 when the character $1 is a letter of the alphabet (A to Z, either case).
Function IsLetter
  Push $2
  Push $3
  StrCpy $0 0
  StrCpy $2 0
  ${Do}
    StrCpy $3 "ABCDEFGHIJKLMNOPQRSTUVWXYZ" 1 $2
    ${If} $3 == ""
      ${Break}
    ${EndIf}
    ; StrCmp ignores case.
    ${If} $3 == $1
      StrCpy $0 1
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  Pop $3
  Pop $2
FunctionEnd

; $0 = why the folder $R0, as written, cannot be taken as a player's folder
; (after "The folder ..."), "" when it can; $R0 without the one backslash at its
; end that names the same folder.
Function FolderSpellingProblem
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $0 ""
  StrLen $4 $R0
  StrCpy $3 0
  ${Do}
    StrCpy $2 $R0 1 $3
    ${If} $2 == '"'
      StrCpy $0 "has quotation marks"
    ${ElseIf} $2 == "/"
      StrCpy $0 "${HOLDS_SLASH}"
    ${ElseIf} $2 == "*"
    ${OrIf} $2 == "?"
    ${OrIf} $2 == "<"
    ${OrIf} $2 == ">"
    ${OrIf} $2 == "|"
    ${OrIf} $2 == "$\t"
      StrCpy $0 "holds a character no folder name can hold"
    ${ElseIf} $2 == ":"
    ${AndIf} $3 != 1
      StrCpy $0 "holds a character no folder name can hold"
    ${EndIf}
    ${If} $0 != ""
      Goto done
    ${EndIf}
    IntOp $3 $3 + 1
  ${LoopUntil} $3 >= $4
  ; A whole folder: a drive letter and its root, or a network share.
  StrCpy $1 $R0 1
  Call IsLetter
  StrCpy $2 $R0 2 1
  StrCpy $3 $R0 3
  StrCpy $5 $R0 2
  ${If} $0 == 1
  ${AndIf} $2 == ":\"
    StrCpy $0 ""
  ${ElseIf} $5 == "\\"
  ${AndIf} $3 != "\\\"
  ${AndIf} $3 != "\\."
    StrCpy $0 ""
  ${Else}
    StrCpy $0 "is not a whole folder (a drive letter and its root, or a network share)"
    Goto done
  ${EndIf}
  ; One backslash at the end is the same folder; NSIS drops it too.
  StrCpy $2 $R0 1 -1
  StrCpy $3 $R0 "" 3
  ${If} $2 == "\"
  ${AndIf} $3 != ""
    StrCpy $R0 $R0 -1
  ${EndIf}
  ; Windows would drop a space or a full stop at the end, and "." and ".." are
  ; other folders' names: the folder would not be the one written.
  StrCpy $2 $R0 1 -1
  ${If} $2 == " "
  ${OrIf} $2 == "."
    StrCpy $0 "ends in a space or a full stop, which Windows drops"
    Goto done
  ${EndIf}
  StrCpy $3 0
  ${Do}
    StrCpy $2 $R0 4 $3
    StrCpy $5 $R0 3 $3
    ${If} $5 == "\.\"
    ${OrIf} $2 == "\..\"
      StrCpy $0 "goes through $\".$\" or $\"..$\""
      Goto done
    ${EndIf}
    IntOp $3 $3 + 1
  ${LoopUntil} $2 == ""
  done:
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Reads the command line as it was given, before NSIS takes a "/D=" out of it:
; NSIS takes only " /D=" in capitals after a space, puts everything after it,
; other switches too, into $INSTDIR, and drops what it cannot use, so that the
; recorded folder would be used instead without a word; nor does it take a /S
; before or after a tab. Sets $QuietAsked when /S is among the arguments, and
; $Refusal for any /D= that is not exactly one folder; a /D= after a tab, which
; NSIS passes over, is taken here.
Function ReadCommandLine
  StrCpy $Refusal ""
  StrCpy $QuietAsked 0
  System::Call 'kernel32::GetCommandLineW() p.r1'
  System::Call 'kernel32::lstrlenW(p r1) i.r2'
  ${If} $2 >= ${NSIS_MAX_STRLEN}
    StrCpy $Refusal "The command line is too long to be read whole ($2 characters). Nothing was changed."
  ${EndIf}
  System::Call 'kernel32::GetCommandLineW() t.r1'
  ; The arguments begin after the program's name, quoted or not.
  StrCpy $2 $1 1
  ${If} $2 == '"'
    StrCpy $3 1
    ${Do}
      StrCpy $2 $1 1 $3
      IntOp $3 $3 + 1
      ${If} $2 == '"'
      ${OrIf} $2 == ""
        ${Break}
      ${EndIf}
    ${Loop}
  ${Else}
    StrCpy $3 0
    ${Do}
      StrCpy $2 $1 1 $3
      ${If} $2 == " "
      ${OrIf} $2 == "$\t"
      ${OrIf} $2 == ""
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
  ${EndIf}
  StrCpy $1 $1 "" $3
  ; $8: the arguments with every tab a space, to find the words in; the folder is
  ; taken from $1, as written.
  StrCpy $8 ""
  StrCpy $3 0
  ${Do}
    StrCpy $2 $1 1 $3
    ${If} $2 == "$\t"
      StrCpy $2 " "
    ${EndIf}
    StrCpy $8 "$8$2"
    IntOp $3 $3 + 1
  ${LoopUntil} $2 == ""
  ; " /S" as a word of its own anywhere: a refusal is silent then, even when the
  ; /S came after a /D= and NSIS never saw it.
  StrCpy $8 " $8 "
  StrCpy $3 0
  StrCpy $4 -1
  ${Do}
    StrCpy $2 $8 4 $3
    ${If} $2 S== " /S "
      StrCpy $QuietAsked 1
    ${EndIf}
    StrCpy $2 $8 3 $3
    ${If} $4 == -1
    ${AndIf} $2 == "/D="
      ; Counted in $1, without the space put before it.
      IntOp $4 $3 - 1
    ${EndIf}
    IntOp $3 $3 + 1
  ${LoopUntil} $2 == ""
  ${If} $Refusal != ""
  ${OrIf} $4 == -1
    Return
  ${EndIf}

  ; $4: where the first /D= (in any case) begins. It must be NSIS's own form,
  ; or that form after a tab...
  IntOp $3 $4 - 1
  StrCpy $2 $1 1 $3
  StrCpy $3 $1 3 $4
  StrCpy $9 0
  ${If} $2 == "$\t"
  ${AndIf} $4 != 0
    StrCpy $9 1
    StrCpy $2 " "
  ${EndIf}
  ${If} $3 S!= "/D="
  ${OrIf} $2 != " "
  ${OrIf} $4 == 0
    StrCpy $Refusal "The folder argument is not written as /D= in capitals after a space: it would be passed over. ${FOLDER_ARGUMENT_RULE}"
    Return
  ${EndIf}
  ; ...and what follows it the whole folder, to the end of the line.
  IntOp $3 $4 + 3
  StrCpy $5 $1 "" $3
  ${If} $5 == ""
    StrCpy $Refusal "/D= names no folder. ${FOLDER_ARGUMENT_RULE}"
    Return
  ${EndIf}
  Push $R0
  StrCpy $R0 $5
  Call FolderSpellingProblem
  StrCpy $5 $R0
  Pop $R0
  ${If} $0 == "${HOLDS_SLASH}"
    StrCpy $0 "$0, or another argument follows it"
  ${EndIf}
  ${If} $0 != ""
    StrCpy $Refusal "The folder after /D= $0: $5. ${FOLDER_ARGUMENT_RULE}"
    Return
  ${EndIf}
  ; NSIS passed over a /D= after a tab, and took no folder.
  ${If} $9 == 1
  ${AndIf} $INSTDIR == ""
    StrCpy $INSTDIR $5
  ${EndIf}
  ; Whatever NSIS made of it, the folder used is the folder written, or none.
  ${If} $INSTDIR S!= $5
    StrCpy $Refusal "The folder after /D= cannot be used as written: $5. ${FOLDER_ARGUMENT_RULE}"
  ${EndIf}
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

; Decides whether $INSTDIR can take the plug-in, before anything is copied:
; $Refusal says why not, $EntryKey is the programs-list entry to write and
; $EntryPlugins the Plugins folder it names. The folder is written in its long
; form, as the programs list shows it; an entry of the folder keeps the spelling
; it was made with while that still reaches the folder, so that a spelling that
; goes away later (a drive letter, a link) cannot take the entry with it.
Function CheckFolder
  StrCpy $Refusal ""
  System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i.r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $INSTDIR $1
  ${EndIf}
  !insertmacro IsPlayerFolder $INSTDIR
  ${If} $0 != 1
    StrCpy $Refusal "$INSTDIR does not hold Winamp (winamp.exe and a Plugins folder). Nothing was changed."
    Return
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\Plugins\${UNINSTALLER}"
    ClearErrors
    FileOpen $1 "$INSTDIR\Plugins\${UNINSTALLER}" a
    ${If} ${Errors}
      StrCpy $Refusal "$INSTDIR\Plugins\${UNINSTALLER} is in use: ${PRODUCT}'s uninstaller is running. Nothing was changed; let it finish, then run the installer again."
      Return
    ${EndIf}
    FileClose $1
  ${EndIf}
  StrCpy $R0 "$INSTDIR\Plugins"
  Call FolderId
  StrCpy $PluginsId $0
  StrCpy $EntryPlugins $R0
  Call FindEntry
  ${If} $EntryKey != ""
  ${AndIf} $PluginsId != ""
    ReadRegStr $R0 HKLM $EntryKey "InstallLocation"
    Call FolderId
    ${If} $0 == $PluginsId
      StrCpy $EntryPlugins $R0
    ${EndIf}
  ${EndIf}
  ${If} $EntryKey == ""
    StrCpy $EntryKey $FreeKey
  ${EndIf}
  ${If} $EntryKey == ""
    StrCpy $Refusal "The list of installed programs has no room for another ${PRODUCT} entry (${ENTRY_LIMIT} are taken). Nothing was changed; uninstall an unused one first."
  ${EndIf}
FunctionEnd

Function .onInit
  Call ReadCommandLine
  ${If} $QuietAsked == 1
    SetSilent silent
  ${EndIf}
  ${If} $Refusal != ""
    !insertmacro Refuse "$Refusal"
  ${EndIf}
  Call IsAdmin
  ${If} $0 != 1
    !insertmacro Refuse "${NEEDS_ADMIN}"
  ${EndIf}
  ${If} $INSTDIR == ""
    Call FindPlayerFolder
  ${EndIf}
  ${If} ${Silent}
    Call CheckFolder
    ${If} $Refusal != ""
      !insertmacro Refuse "$Refusal"
    ${EndIf}
    Call WaitForPlayerClosed
    ${If} $0 != 1
      SetErrorLevel ${EXIT_REFUSED}
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; $0 = why the folder page cannot take the folder $R0 as written, "" when it
; can; $R0 as FolderSpellingProblem leaves it.
Function FolderPageProblem
  ${If} $R0 == ""
    StrCpy $0 "The field names no folder: write the folder of your Winamp installation, or choose it with Browse."
    Return
  ${EndIf}
  Call FolderSpellingProblem
  ${If} $0 != ""
    StrCpy $0 "The folder written $0."
    Return
  ${EndIf}
  !insertmacro IsPlayerFolder $R0
  ${If} $0 == 1
    StrCpy $0 ""
  ${Else}
    StrCpy $0 "This folder does not hold Winamp: it needs winamp.exe and a Plugins folder."
  ${EndIf}
FunctionEnd

; The folder page takes only a folder that holds the player: Install is greyed
; for any other, and the page says why, at every change of the field.
Function FolderChanged
  Pop $0  ; the field
  Push $R0
  ${NSD_GetText} $FolderField $R0
  StrCpy $INSTDIR $R0
  Call FolderPageProblem
  ${If} $0 == ""
    ${NSD_SetText} $FolderText "${FOLDER_PAGE_TEXT}"
    StrCpy $1 1
  ${Else}
    ${NSD_SetText} $FolderText "$0 ${FOLDER_PAGE_TEXT}"
    StrCpy $1 0
  ${EndIf}
  GetDlgItem $2 $HWNDPARENT 1
  EnableWindow $2 $1
  Pop $R0
FunctionEnd

Function FolderBrowse
  Pop $0  ; the button
  ${NSD_GetText} $FolderField $1
  nsDialogs::SelectFolderDialog "Choose the folder of winamp.exe." $1
  Pop $1
  ${If} $1 != "error"
    ${NSD_SetText} $FolderField $1
  ${EndIf}
FunctionEnd

Function FolderPageShow
  !insertmacro MUI_HEADER_TEXT "Choose Winamp's folder" "Choose the folder of the Winamp installation that is to get ${PRODUCT}: the folder of winamp.exe, not its Plugins folder."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == "error"
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 56u "${FOLDER_PAGE_TEXT}"
  Pop $FolderText
  ${NSD_CreateGroupBox} 0 70u 100% 34u "Winamp folder"
  Pop $1
  ${NSD_CreateDirRequest} 10u 85u 210u 12u "$INSTDIR"
  Pop $FolderField
  ${NSD_CreateBrowseButton} 228u 83u 60u 15u "B&rowse..."
  Pop $FolderBrowse
  System::Call 'user32::SetWindowLongW(p $FolderText, i -12, i ${FOLDER_PAGE_TEXT_CONTROL}) i'
  System::Call 'user32::SetWindowLongW(p $FolderField, i -12, i ${FOLDER_PAGE_FIELD_CONTROL}) i'
  ${NSD_OnChange} $FolderField FolderChanged
  ${NSD_OnClick} $FolderBrowse FolderBrowse
  Push $FolderField
  Call FolderChanged
  ${NSD_SetFocus} $FolderField
  nsDialogs::Show
FunctionEnd

; A player started since the first page is caught here, where the user can still
; close it, or stay on the folder page and go back or choose another folder; so
; is a folder that cannot take the plug-in.
Function FolderPageLeave
  ${NSD_GetText} $FolderField $R0
  Call FolderPageProblem
  ${If} $0 != ""
    Abort
  ${EndIf}
  StrCpy $INSTDIR $R0
  Call WaitForPlayerClosed
  ${If} $0 != 1
    Abort
  ${EndIf}
  Call CheckFolder
  ${If} $Refusal != ""
    MessageBox MB_OK|MB_ICONSTOP "$Refusal"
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
  ; Decided again: the world may have changed since the folder page.
  Call CheckFolder
  ${If} $Refusal != ""
    !insertmacro Refuse "$Refusal"
  ${EndIf}
  StrCpy $R0 "$INSTDIR\Plugins"
  Call PlayerRunning
  ${If} $0 == 1
    !insertmacro Refuse "Winamp is running, or another program has $R0\${PLUGIN_FILE} open. Nothing was changed; close it and run the installer again."
  ${EndIf}

  SetOutPath "$INSTDIR\Plugins"
  ; The DLL first: when it cannot be replaced, nothing else has changed yet.
  SetOverwrite try
  ClearErrors
  File "/oname=${PLUGIN_FILE}" "${DLL}"
  ${If} ${Errors}
    !insertmacro Refuse "$INSTDIR\Plugins\${PLUGIN_FILE} could not be replaced: Winamp, or another program, has it open. Nothing was changed; close Winamp and run the installer again."
  ${EndIf}
  ClearErrors
  File "/oname=${UNINSTALLER}" "${UNINSTALLER_EXE}"
  ${If} ${Errors}
    !insertmacro Refuse "$INSTDIR\Plugins\${UNINSTALLER} could not be written, although $INSTDIR\Plugins\${PLUGIN_FILE} was: run the installer again."
  ${EndIf}

  ${GetParent} $EntryPlugins $1
  WriteRegStr HKLM $EntryKey "DisplayName" "${PRODUCT} ${VERSION} (Winamp plug-in, $1)"
  WriteRegStr HKLM $EntryKey "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM $EntryKey "DisplayIcon" '"$EntryPlugins\${UNINSTALLER}",0'
  WriteRegStr HKLM $EntryKey "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM $EntryKey "InstallLocation" "$EntryPlugins"
  WriteRegStr HKLM $EntryKey "UninstallString" '"$EntryPlugins\${UNINSTALLER}"'
  WriteRegStr HKLM $EntryKey "QuietUninstallString" '"$EntryPlugins\${UNINSTALLER}" /S'
  ${If} $PluginsId != ""
    WriteRegStr HKLM $EntryKey "${ENTRY_FOLDER_ID}" "$PluginsId"
  ${Else}
    DeleteRegValue HKLM $EntryKey "${ENTRY_FOLDER_ID}"
  ${EndIf}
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
