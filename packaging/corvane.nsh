; What the installer and the uninstaller agree on: the names of the files, the
; registry places, how each finds the programs-list entry of its folder, how a
; folder is told from another, and how each tells whether it has the rights it
; needs.

!define PRODUCT "Corvane"
!define PUBLISHER "The Corvane project"
!define PLUGIN_FILE "gen_corvane.dll"
!define UNINSTALLER "corvane-uninstall.exe"
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
; One programs-list entry per Plugins folder: "Corvane", then "Corvane 2",
; "Corvane 3", ... The first is the key of the releases that kept one entry.
!define ENTRY_PREFIX "Corvane"
!define ENTRY_LIMIT 100
; The identity of the entry's Plugins folder (FolderId), written with the entry:
; the entry is still found by it when the name it was written with no longer
; reaches the folder (a drive letter, a link or a network share gone since).
!define ENTRY_FOLDER_ID "FolderIdentity"
; The player's main window class: present while the player runs under its own
; class. A player started with another class is seen only by its loaded DLL.
!define PLAYER_WINDOW_CLASS "Winamp v1.x"
; The logon entry the plug-in writes for the player that has it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "corvane_winamp"
; Exit codes beyond NSIS's own 0 (done) and 1 (cancelled).
!define EXIT_REFUSED 2
!define EXIT_NOTHING_INSTALLED 3

!include "LogicLib.nsh"
!include "FileFunc.nsh"

Var EntryKey   ; the programs-list entry of the folder (FindEntry)
Var FreeKey    ; the first free entry name, when the folder has none

; FolderId: $0 = the identity of the folder (or file) $R0, its volume's serial
; number and its file index, the same for every spelling that reaches it (a
; link, a junction, another drive letter onto it, a short name); "" when it
; cannot be opened, or when its file system gives no index (0), which would make
; every folder there one.
Function FolderId
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $0 ""
  ; No access asked (0), every sharing mode (7), OPEN_EXISTING (3), and
  ; FILE_FLAG_BACKUP_SEMANTICS (0x02000000), without which a folder cannot be opened.
  System::Call 'kernel32::CreateFileW(w R0, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p.r1'
  ${If} $1 != -1
    ; BY_HANDLE_FILE_INFORMATION: 13 DWORDs; the serial is the 8th, the index
    ; the 12th (high) and 13th (low).
    System::Alloc 52
    Pop $2
    System::Call 'kernel32::GetFileInformationByHandle(p r1, p r2) i.r3'
    ${If} $3 != 0
      System::Call '*$2(i, i, i, i, i, i, i, i .r3, i, i, i, i .r4, i .r5)'
      ${If} $4 != 0
      ${OrIf} $5 != 0
        StrCpy $0 "$3:$4:$5"
      ${EndIf}
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; SameFolder: $0 = 1 when the folders $R0 and $R1 are one folder: the same
; identity, or, where one cannot be opened, the same name (StrCmp ignores case,
; as folder names do).
Function SameFolder
  Push $R2
  Push $R3
  ${If} $R0 == $R1
    StrCpy $0 1
  ${Else}
    Call FolderId
    StrCpy $R2 $0
    Push $R0
    StrCpy $R0 $R1
    Call FolderId
    Pop $R0
    StrCpy $R3 $0
    StrCpy $0 0
    ${If} $R2 != ""
    ${AndIf} $R2 == $R3
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Pop $R3
  Pop $R2
FunctionEnd

; FindEntry: the entry of the Plugins folder $R0, in $EntryKey (empty when there
; is none): the one whose InstallLocation is that folder under any spelling, or,
; where that spelling no longer reaches a folder, whose recorded identity is the
; folder's. The first unused name in $FreeKey.
Function FindEntry
  Push $0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $EntryKey ""
  StrCpy $FreeKey ""
  Call FolderId
  StrCpy $R4 $0
  StrCpy $R3 1
  ${Do}
    ${If} $R3 == 1
      StrCpy $R2 "${UNINSTALL_ROOT}\${ENTRY_PREFIX}"
    ${Else}
      StrCpy $R2 "${UNINSTALL_ROOT}\${ENTRY_PREFIX} $R3"
    ${EndIf}
    ClearErrors
    EnumRegValue $R1 HKLM $R2 0
    ${If} ${Errors}
      ${If} $FreeKey == ""
        StrCpy $FreeKey $R2
      ${EndIf}
    ${Else}
      ReadRegStr $R1 HKLM $R2 "InstallLocation"
      Call SameFolder
      ${If} $0 != 1
      ${AndIf} $R4 != ""
        Push $R0
        StrCpy $R0 $R1
        Call FolderId
        Pop $R0
        ${If} $0 == ""
          ReadRegStr $R1 HKLM $R2 "${ENTRY_FOLDER_ID}"
          ${If} $R1 == $R4
            StrCpy $0 1
          ${EndIf}
        ${EndIf}
      ${EndIf}
      ${If} $0 == 1
        StrCpy $EntryKey $R2
        ${Break}
      ${EndIf}
    ${EndIf}
    IntOp $R3 $R3 + 1
  ${LoopUntil} $R3 > ${ENTRY_LIMIT}
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $0
FunctionEnd

; PlayerRunning: $0 = 1 when the player of the folder $R0 (its Plugins folder)
; looks running: a window of its class, or its loaded DLL, which can be neither
; written nor deleted then.
Function PlayerRunning
  StrCpy $0 0
  FindWindow $1 "${PLAYER_WINDOW_CLASS}"
  ${If} $1 != 0
    StrCpy $0 1
  ${ElseIf} ${FileExists} "$R0\${PLUGIN_FILE}"
    ClearErrors
    ; Opening for writing changes nothing; a loaded DLL refuses it.
    FileOpen $1 "$R0\${PLUGIN_FILE}" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
FunctionEnd

; IsAdmin: $0 = 1 when this process has administrator rights. Without them
; (Windows XP as a user, or UAC off) the entry under HKEY_LOCAL_MACHINE cannot be
; written, whatever the folder.
Function IsAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd
