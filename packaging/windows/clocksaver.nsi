; The installer of the clock screen saver for the current user: no
; administrator rights, nothing outside the user's own folders and registry.
; It installs clocksaver.scr, makes it the user's screen saver and leaves an
; uninstaller that Windows lists under its installed programs.
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DVERSION4=1.0.0.0 -DSCR=clocksaver.scr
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
!define MUI_FINISHPAGE_RUN_TEXT "Bildschirmschoner-Einstellungen öffnen"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Installation des Bildschirmschoners ${NAME}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "clocksaver"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright (c) 2026 the clocksaver authors, MIT licence"

Function OpenScreenSaverSettings
  ExecShell "" "$SYSDIR\control.exe" "desk.cpl,,@screensaver"
FunctionEnd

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
  MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$0 kann nicht ersetzt werden, solange der \
    Bildschirmschoner läuft. Beenden Sie ihn und wählen Sie „Wiederholen“." \
    /SD IDCANCEL IDRETRY retry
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
  ${If} $R0 == $INSTDIR
    StrCpy $R0 ""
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
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$INSTDIR\clocksaver.scr"
  ${AndIf} $0 != "$R0\clocksaver.scr"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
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

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME} (Bildschirmschoner)"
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
  Delete "$INSTDIR\clocksaver.scr"
  ${If} ${FileExists} "$INSTDIR\clocksaver.scr"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\clocksaver.scr konnte nicht entfernt werden. \
      Der Bildschirmschoner bleibt installiert." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; The installed saver keeps its settings in %APPDATA%\clocksaver; one
  ; beside it is an older install's and the user's, and stays.
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro RemoveInstallFolder $INSTDIR

  ; Only a setting that still names this saver is taken back; one the user
  ; has chosen since stays.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\clocksaver.scr"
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
