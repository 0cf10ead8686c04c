; The installer of the clock screen saver for the current user: no
; administrator rights, nothing outside the user's own folders and registry.
; It installs clocksaver.scr, makes it the user's screen saver and leaves an
; uninstaller that Windows lists under its installed programs.
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.1 -DVERSION4=1.1.0.0 -DSCR=clocksaver.scr
;            -DICON=clocksaver.ico -DSIDE_PICTURE=side.bmp -DOUTFILE=setup.exe clocksaver.nsi
; Silent: setup.exe /S [/D=folder] (/D= last, unquoted), uninstall.exe /S.
; An uninstall gives back the screen-saver setting as it was before the
; install and removes the folders the install made; the user's settings in
; %APPDATA%\clocksaver stay. Installed again elsewhere, the install moves.
; A 64-bit installer for the 64-bit saver: it runs wherever the saver does,
; and under a Wine without its 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define NAME "Zeit über Wasser"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\clocksaver"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_SENDCHANGE 2
!define SPIF_UPDATE_AND_SEND 3 ; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\clocksaver"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The pages and messages in the system's language: German on a German
; system, English on any other (the first language is the fallback).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

; Each message names the buttons of its box as Windows labels them, which
; may be in a third language (see ButtonLabels).
LangString OpenSettings ${LANG_ENGLISH} "Open the screen saver settings"
LangString OpenSettings ${LANG_GERMAN} "Bildschirmschoner-Einstellungen öffnen"
LangString DisplayName ${LANG_ENGLISH} "${NAME} (screen saver)"
LangString DisplayName ${LANG_GERMAN} "${NAME} (Bildschirmschoner)"
LangString SaverRuns ${LANG_ENGLISH} "$0 cannot be replaced while the screen saver is running. \
  End it and choose $RetryLabel, or choose $CancelLabel to leave everything as it is."
LangString SaverRuns ${LANG_GERMAN} "$0 kann nicht ersetzt werden, solange der Bildschirmschoner \
  läuft. Beenden Sie ihn und wählen Sie „$RetryLabel“, oder „$CancelLabel“, um alles zu lassen, wie es ist."
LangString RemoveRuns ${LANG_ENGLISH} "$INSTDIR\clocksaver.scr cannot be removed while the \
  screen saver is running. End it and choose $RetryLabel, or choose $CancelLabel to keep the \
  screen saver installed."
LangString RemoveRuns ${LANG_GERMAN} "$INSTDIR\clocksaver.scr kann nicht entfernt werden, solange \
  der Bildschirmschoner läuft. Beenden Sie ihn und wählen Sie „$RetryLabel“, oder „$CancelLabel“: \
  Der Bildschirmschoner bleibt dann installiert."
LangString Retry ${LANG_ENGLISH} "Retry"
LangString Retry ${LANG_GERMAN} "Wiederholen"
LangString Cancel ${LANG_ENGLISH} "Cancel"
LangString Cancel ${LANG_GERMAN} "Abbrechen"
LangString RemoveDenied ${LANG_ENGLISH} "$INSTDIR\clocksaver.scr cannot be removed: you may not \
  change the folder $INSTDIR. Choose $RetryLabel once you may, or choose $CancelLabel to keep \
  the screen saver installed."
LangString RemoveDenied ${LANG_GERMAN} "$INSTDIR\clocksaver.scr kann nicht entfernt werden: Sie \
  dürfen den Ordner $INSTDIR nicht ändern. Wählen Sie „$RetryLabel“, sobald Sie es dürfen, oder \
  „$CancelLabel“: Der Bildschirmschoner bleibt dann installiert."

VIProductVersion "${VERSION4}"
!macro VersionKeys LANG DESCRIPTION
  VIAddVersionKey /LANG=${LANG} "ProductName" "${NAME}"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "CompanyName" "clocksaver"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "Copyright (c) 2026 the clocksaver authors, MIT licence"
!macroend
!insertmacro VersionKeys ${LANG_ENGLISH} "Setup of the screen saver ${NAME}"
!insertmacro VersionKeys ${LANG_GERMAN} "Installation des Bildschirmschoners ${NAME}"

Function OpenScreenSaverSettings
  ExecShell "" "$SYSDIR\control.exe" "desk.cpl,,@screensaver"
FunctionEnd

; The labels Windows gives the buttons Retry and Cancel of a message box,
; in the system's language, without their "&": where that language is
; neither English nor German, the box's text is in English while its
; buttons are not. Windows' own table (MB_GetString); where there is none
; (Wine), the words of the installer's language.
Var RetryLabel
Var CancelLabel
!macro ButtonLabelFunction PREFIX
Function ${PREFIX}ButtonLabels
  Push $0
  StrCpy $0 ""
  System::Call 'user32::MB_GetString(i 3) w .r0'  ; IDRETRY - 1
  ${WordReplace} $0 "&" "" "+" $RetryLabel
  StrCpy $0 ""
  System::Call 'user32::MB_GetString(i 1) w .r0'  ; IDCANCEL - 1
  ${WordReplace} $0 "&" "" "+" $CancelLabel
  ${If} $RetryLabel == ""
  ${OrIf} $CancelLabel == ""
  ${OrIf} $0 == "error"  ; no such call
    StrCpy $RetryLabel "$(Retry)"
    StrCpy $CancelLabel "$(Cancel)"
  ${EndIf}
  Pop $0
FunctionEnd
!macroend
!insertmacro ButtonLabelFunction ""
!insertmacro ButtonLabelFunction "un."

;   Push PATH1, Push PATH2, Call SameFile, Pop RESULT: 1 when both name one
; file or folder however spelt (a short 8.3 name, another letter case,
; another drive that leads there): the same volume and file index. Where one
; cannot be opened, their long names are compared, in any letter case.
!macro SameFileFunctions PREFIX
Function ${PREFIX}FileIdentity
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  ; No access asked, sharing everything, folders too (backup semantics).
  System::Call 'kernel32::CreateFileW(w r0, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p .r1'
  StrCpy $0 ""
  ${If} $1 P<> -1
    System::Call '*(&i52) p .r2'
    System::Call 'kernel32::GetFileInformationByHandle(p r1, p r2) i .r3'
    ${If} $3 <> 0
      System::Call '*$2(i .r6, i .r6, i .r6, i .r6, i .r6, i .r6, i .r6, i .r3, i .r6, i .r6, i .r6, i .r4, i .r5)'
      StrCpy $0 "$3:$4:$5"
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function ${PREFIX}LongName
  Exch $0
  Push $1
  Push $2
  System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 <> 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function ${PREFIX}SameFile
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  Push $0
  Call ${PREFIX}FileIdentity
  Pop $2
  Push $1
  Call ${PREFIX}FileIdentity
  Pop $3
  ${If} $2 != ""
  ${AndIf} $3 != ""
    ${If} $2 == $3
      StrCpy $2 1
    ${Else}
      StrCpy $2 0
    ${EndIf}
  ${Else}
    Push $0
    Call ${PREFIX}LongName
    Pop $2
    Push $1
    Call ${PREFIX}LongName
    Pop $3
    ; NSIS compares texts in any letter case.
    ${If} $0 != ""
    ${AndIf} $2 == $3
      StrCpy $2 1
    ${Else}
      StrCpy $2 0
    ${EndIf}
  ${EndIf}
  StrCpy $0 $2
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro SameFileFunctions ""
!insertmacro SameFileFunctions "un."

; The .scr at $0, where there is one, must be replaceable: a copy of the
; saver that runs keeps it. Otherwise the user may end it and try again;
; silent, or cancelled, the install ends with 2 before it changes anything.
Function EnsureReplaceable
  ${IfNot} ${FileExists} $0
    Return
  ${EndIf}
  retry:
  ClearErrors
  FileOpen $9 $0 a
  ${IfNot} ${Errors}
    FileClose $9
    Return
  ${EndIf}
  Call ButtonLabels
  MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(SaverRuns)" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
FunctionEnd

; Removes the install folder FOLDER, and the folders above it that the
; install made (MadeFolder), each only while it is empty: a settings file
; left there by an older install stays, and so does its folder.
!macro RemoveInstallFolder FOLDER
  RMDir "${FOLDER}"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "MadeFolder"
  StrLen $2 "$1\"
  StrCpy $3 "${FOLDER}" $2
  ${If} $1 != ""
  ${AndIf} $3 == "$1\"
    StrCpy $0 "${FOLDER}"
    ${Do}
      ${GetParent} $0 $0
      RMDir $0
    ${LoopUntil} $0 == $1
  ${EndIf}
!macroend

Section "Bildschirmschoner"
  ; One install per user: the folder of an earlier one, if elsewhere.
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
    Push $R0
    Push $INSTDIR
    Call SameFile
    Pop $0
    ${If} $0 == 1
      StrCpy $R0 ""
    ${EndIf}
  ${EndIf}
  ; Whether the screen saver chosen so far is this one, installed here or
  ; where the install moves from: asked before either file changes.
  ReadRegStr $R1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Push $R1
  Push "$INSTDIR\clocksaver.scr"
  Call SameFile
  Pop $R2
  ${If} $R2 != 1
  ${AndIf} $R0 != ""
    Push $R1
    Push "$R0\clocksaver.scr"
    Call SameFile
    Pop $R2
  ${EndIf}
  StrCpy $0 "$INSTDIR\clocksaver.scr"
  Call EnsureReplaceable
  ${If} $R0 != ""
    StrCpy $0 "$R0\clocksaver.scr"
    Call EnsureReplaceable
    ; The install moves here: the old folder goes as its uninstall would
    ; take it, and the record with the screen saver from before stays.
    Delete "$R0\clocksaver.scr"
    Delete "$R0\uninstall.exe"
    !insertmacro RemoveInstallFolder $R0
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "MadeFolder"
  ${EndIf}

  ; The outermost folder of the path that is not there yet: the uninstaller
  ; removes what the install made, where it is empty then.
  StrCpy $0 "$INSTDIR"
  StrCpy $1 ""
  ${Do}
    ${If} $0 == ""
    ${OrIf} ${FileExists} "$0\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $1 $0
    ${GetParent} $0 $0
  ${Loop}
  SetOutPath "$INSTDIR"
  File "/oname=clocksaver.scr" "${SCR}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} $1 != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" $1
  ${EndIf}

  ; The screen saver chosen so far, and whether it was on, come back when
  ; this one is uninstalled ("-": no such value). Installed again over
  ; itself or moved, the first install's record stays.
  ${If} $R2 != 1
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" $R1
    ClearErrors
    ReadRegStr $2 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${If} ${Errors}
      StrCpy $2 "-"
    ${EndIf}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaveActive" $2
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\clocksaver.scr"
  ; Switches the screen saver on, and tells the running desktop at once.
  System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(DisplayName)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "clocksaver"
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\clocksaver.scr,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Files that cannot go (a folder the user may not write to, a saver still
  ; running) keep everything as it is: the saver stays registered, and the
  ; uninstall ends with an error.
  ; Whether the setting names this saver, asked while its file is there.
  ReadRegStr $R1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Push $R1
  Push "$INSTDIR\clocksaver.scr"
  Call un.SameFile
  Pop $R2
  retry:
  Delete "$INSTDIR\clocksaver.scr"
  ${If} ${FileExists} "$INSTDIR\clocksaver.scr"
    ; A running copy keeps its file from being written; otherwise the
    ; folder is closed to the user.
    Call un.ButtonLabels
    ClearErrors
    FileOpen $9 "$INSTDIR\clocksaver.scr" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(RemoveRuns)" /SD IDCANCEL IDRETRY retry
    ${Else}
      FileClose $9
      MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(RemoveDenied)" /SD IDCANCEL IDRETRY retry
    ${EndIf}
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; The installed saver keeps its settings in %APPDATA%\clocksaver; one
  ; beside it is an older install's and the user's, and stays.
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro RemoveInstallFolder $INSTDIR

  ; Only a setting that still names this saver is taken back; one the user
  ; has chosen since stays.
  ${If} $R2 == 1
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
    ${If} $1 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${ElseIf} ${FileExists} $1
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${Else}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      StrCpy $2 0  ; the one before is gone: nothing left to switch on
    ${EndIf}
    ${If} $2 == "-"
      System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_SENDCHANGE})"
      DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${ElseIf} $2 == "1"
      System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})"
    ${Else}
      System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATE_AND_SEND})"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
