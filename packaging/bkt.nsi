# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer: for this user alone, without administrator rights,
# into the user's own programs folder, with a Start menu entry, an entry in
# "Programs and Features" and, when chosen, the start at login.
#   makensis -DVERSION=1.01 -DVERSION_QUAD=1.1.0.0 -DEXE=... -DHELP=... -DLICENSE=...
#            -DICON=... -DOUTFILE=... bkt.nsi
# Silent: setup.exe /S [/AUTOSTART] [/D=folder]; uninstall.exe /S.
# A 64-bit installer for the 64-bit program: it runs where bkt.exe does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "Bokarti"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Bokarti"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bokarti" "InstallLocation"
BrandingText "Bokarti ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1038 "ProductName" "Bokarti"
VIAddVersionKey /LANG=1038 "FileDescription" "Bokarti ${VERSION} telepítő"
VIAddVersionKey /LANG=1038 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1038 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1038 "LegalCopyright" "© 2026 Bokarti developers. GNU GPL 3 vagy későbbi."

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bokarti"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bkt.exe"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Hungarian"

# A running Bokarti holds its files: it is asked to end, through its own
# verb, and only when one runs (the verb says so in a box otherwise).
!macro END_RUNNING_COPY UN
Function ${UN}end_running_copy
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\singleins-QX_Only1Msg") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    ${If} ${FileExists} "$INSTDIR\bkt.exe"
      ExecWait '"$INSTDIR\bkt.exe" --quit'
    ${EndIf}
    StrCpy $1 0
    ${Do}
      Sleep 200
      System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\singleins-QX_Only1Msg") p .r0'
      ${If} $0 P= 0
        ${Break}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r0)'
      IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 50
  ${EndIf}
FunctionEnd
!macroend
!insertmacro END_RUNNING_COPY ""
!insertmacro END_RUNNING_COPY "un."

Section "Bokarti" sec_program
  SectionIn RO
  SetShellVarContext current
  Call end_running_copy
  SetOutPath "$INSTDIR"
  File "/oname=bkt.exe" "${EXE}"
  File "/oname=bkt.html" "${HELP}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Bokarti.lnk" "$INSTDIR\bkt.exe" "" "$INSTDIR\bkt.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Bokarti"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bkt.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Bokarti developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

# The same value the program's menu item writes.
Section /o "Indítás bejelentkezéskor" sec_autostart
  WriteRegStr HKCU "${RUN_KEY}" "Bokarti" '"$INSTDIR\bkt.exe"'
  DeleteRegValue HKCU "${APPROVED_KEY}" "Bokarti"
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${sec_autostart} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

# Leaves the user's settings (bkt.ini) where they are.
Section "Uninstall"
  SetShellVarContext current
  Call un.end_running_copy
  ReadRegStr $0 HKCU "${RUN_KEY}" "Bokarti"
  ${If} $0 == '"$INSTDIR\bkt.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "Bokarti"
    DeleteRegValue HKCU "${APPROVED_KEY}" "Bokarti"
  ${EndIf}
  Delete "$SMPROGRAMS\Bokarti.lnk"
  Delete "$INSTDIR\bkt.exe"
  Delete "$INSTDIR\bkt.html"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$APPDATA\Bokarti\bkt.log"
  Delete "$APPDATA\Bokarti\bkt.old.log"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
