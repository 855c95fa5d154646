; What the installer and the uninstaller agree on: the names of the files, the
; registry places, and how each finds the programs-list entry of its folder.

!define PRODUCT "Corvane"
!define PUBLISHER "The Corvane project"
!define PLUGIN_FILE "gen_corvane.dll"
!define UNINSTALLER "corvane-uninstall.exe"
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
; One programs-list entry per Plugins folder: "Corvane", then "Corvane 2",
; "Corvane 3", ... The first is the key of the releases that kept one entry.
!define ENTRY_PREFIX "Corvane"
!define ENTRY_LIMIT 100
; The player's main window class: present while the player runs under its own
; class. A player started with another class is seen only by its loaded DLL.
!define PLAYER_WINDOW_CLASS "Winamp v1.x"
; The logon entry the plug-in writes for the player that has it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "corvane_winamp"

!include "LogicLib.nsh"
!include "FileFunc.nsh"

Var EntryKey   ; the programs-list entry of the folder (FindEntry)
Var FreeKey    ; the first free entry name, when the folder has none

; FindEntry: the entry whose InstallLocation is the Plugins folder $R0, in
; $EntryKey (empty when there is none), and the first unused name in $FreeKey.
Function FindEntry
  Push $R1
  Push $R2
  Push $R3
  StrCpy $EntryKey ""
  StrCpy $FreeKey ""
  StrCpy $R1 1
  ${Do}
    ${If} $R1 == 1
      StrCpy $R2 "${UNINSTALL_ROOT}\${ENTRY_PREFIX}"
    ${Else}
      StrCpy $R2 "${UNINSTALL_ROOT}\${ENTRY_PREFIX} $R1"
    ${EndIf}
    ClearErrors
    EnumRegValue $R3 HKLM $R2 0
    ${If} ${Errors}
      ${If} $FreeKey == ""
        StrCpy $FreeKey $R2
      ${EndIf}
    ${Else}
      ReadRegStr $R3 HKLM $R2 "InstallLocation"
      ; StrCmp is case-insensitive, as folder names are.
      ${If} $R3 == $R0
        StrCpy $EntryKey $R2
        ${Break}
      ${EndIf}
    ${EndIf}
    IntOp $R1 $R1 + 1
  ${LoopUntil} $R1 > ${ENTRY_LIMIT}
  Pop $R3
  Pop $R2
  Pop $R1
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
