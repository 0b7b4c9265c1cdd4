; The Windows installer, built by makensis from the Windows build
; (packaging/WindowsInstaller.cmake defines the names below).
;
; For all users: the programs in Program Files\Verdigris and the screen
; saver in System32, the folder whose .scr files the Screen Saver dialog
; lists for every user. A 64-bit installer, as the programs are, so that
; System32 is the real one and the registry view the 64-bit one.
; /S installs silently; the uninstaller (also /S) removes every file,
; shortcut and key the installer made, and the saver's settings of the user
; who uninstalls.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Verdigris"
!define SETTINGS_KEY "Software\Verdigris"

Name "Verdigris"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Verdigris"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Verdigris"
VIAddVersionKey "FileDescription" "Verdigris setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}, MIT License"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Verdigris"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}\verdigris-replay.exe"
  File "${SOURCE_DIR}\LICENSE"
!ifdef WITH_WINDOW
  File "${BUILD_DIR}\verdigris.exe"
  CreateShortcut "$SMPROGRAMS\Verdigris.lnk" "$INSTDIR\verdigris.exe"
!endif
  SetOutPath "$SYSDIR"
  File "${BUILD_DIR}\verdigris.scr"
  CreateShortcut "$SMPROGRAMS\Verdigris screen saver settings.lnk" "$SYSDIR\verdigris.scr" "/c"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Verdigris"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Verdigris developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Verdigris.lnk"
  Delete "$SMPROGRAMS\Verdigris screen saver settings.lnk"
  Delete "$SYSDIR\verdigris.scr"
  Delete "$INSTDIR\verdigris.exe"
  Delete "$INSTDIR\verdigris-replay.exe"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
