; The per-user installer of Tarvel (NSIS 3, makensis). scripts/package builds it with:
;   VERSION    the product's version, four numbers (packaging/VERSION unless overridden)
;   STAGE      the folder that holds the signed bundle to install
;   FILES      an include file listing the bundle (make_file_list.py): INSTALL_FILES and
;              WRITE_FILE_LIST, the files and folders as they lie in STAGE
;   ICON       the program's icon
;   BITMAP     the picture of the Welcome and Finish pages (make_welcome_bitmap.py)
;   PACKAGING  the folder of this script and of the tools it runs (set_version_string.py)
;   OUTFILE    the installer to write
;   SIGN       optional: a command that signs the file named by %1 (the uninstaller)
;
; It installs for the current user only and never asks for elevation. An upgrade removes the
; files that the installed version listed in its own file list before it copies the new ones, so
; a file the new version no longer ships goes, and a file someone else put in the folder stays.
; A Tarvel.exe running from the folder stops install, upgrade and uninstall before they change
; anything; so does an installed version newer than this one, unless the command line holds
; /ALLOWDOWNGRADE (the same version again repairs).
;
; Exit codes (also of silent runs, /S): 0 done; 1 cancelled; 2 a file could not be written or
; removed; 3 Tarvel is running from the folder; 4 the folder holds a file list that names a path
; outside it; 5 a newer version is installed (nothing was changed).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS Win10

!ifndef VERSION | STAGE | FILES | ICON | BITMAP | PACKAGING | OUTFILE
  !error "VERSION, STAGE, FILES, ICON, BITMAP, PACKAGING and OUTFILE must be defined (scripts/package does)"
!endif

!define PRODUCT "Tarvel"
!define PUBLISHER "Tarvel"
!define EXE "Tarvel.exe"
!define UNINSTALLER "Uninstall Tarvel.exe"
!define FILE_LIST "Tarvel.files"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel"
!define USAGE_DATA_FOLDER "firebase-heartbeat"

; 1, cancelled, is NSIS's own code for it.
!define EXIT_FILE_ERROR 2
!define EXIT_RUNNING 3
!define EXIT_BAD_FILE_LIST 4
!define EXIT_NEWER_INSTALLED 5
!define DOWNGRADE_SWITCH "/ALLOWDOWNGRADE"
; The version block is the installer's and the uninstaller's (NSIS writes one for both): the
; uninstaller's description is put in afterwards, in the room of the installer's.
!define INSTALLER_DESCRIPTION "Installs or upgrades ${PRODUCT}"
!define UNINSTALLER_DESCRIPTION "Uninstalls ${PRODUCT}"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "${PRODUCT} ${VERSION} Uninstall"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; A file that cannot be written is an error, never skipped.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show

!uninstfinalize 'python3 "${PACKAGING}/set_version_string.py" "%1" FileDescription "${UNINSTALLER_DESCRIPTION}"' = 0
; Quoted: the checkout's folder may hold spaces.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
!endif

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${INSTALLER_DESCRIPTION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Tarvel. All rights reserved."

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION} for you alone; it needs no administrator rights.$\r$\n$\r$\nA ${PRODUCT} that is already installed is upgraded in place: its files are replaced, and the usage data it keeps is left as it is.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.UsageDataPage un.UsageDataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var RemoveUsageData
Var UsageDataCheckbox

; Stops with EXIT_RUNNING while a Tarvel.exe runs from $INSTDIR: Windows refuses to open a
; running program's file for writing. Interactive runs may close it and try again.
!macro StopWhileRunning un
  Function ${un}StopWhileRunning
    ${Do}
      IfFileExists "$INSTDIR\${EXE}" 0 done
      ClearErrors
      FileOpen $0 "$INSTDIR\${EXE}" a
      ${IfNot} ${Errors}
        FileClose $0
        Goto done
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "${PRODUCT} is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry; or Cancel to leave everything as it is." \
          /SD IDCANCEL IDRETRY again
      SetErrorLevel ${EXIT_RUNNING}
      Quit
      again:
    ${Loop}
    done:
  FunctionEnd
!macroend
!insertmacro StopWhileRunning ""
!insertmacro StopWhileRunning "un."

; Removes what the file list in $INSTDIR names (files, then the folders it names, only when they
; are empty), and the list itself. The whole list is checked first: a line that would reach
; outside $INSTDIR stops everything before anything is removed.
!macro RemoveListedFiles un
  Function ${un}RemoveListedFiles
    StrCpy $8 check
    Call ${un}WalkFileList
    StrCpy $8 remove
    Call ${un}WalkFileList
    Delete "$INSTDIR\${FILE_LIST}"
  FunctionEnd

  ; Each line of the list in $2; $8 says whether to check it or to remove what it names.
  Function ${un}WalkFileList
    ClearErrors
    FileOpen $1 "$INSTDIR\${FILE_LIST}" r
    ${If} ${Errors}
      Return
    ${EndIf}
    ${Do}
      ClearErrors
      FileReadUTF16LE $1 $2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ; Without the line's end.
      ${Do}
        StrCpy $3 $2 1 -1
        ${If} $3 == "$\n"
        ${OrIf} $3 == "$\r"
          StrCpy $2 $2 -1
        ${Else}
          ${Break}
        ${EndIf}
      ${Loop}
      ${If} $2 == ""
        ${Continue}
      ${EndIf}
      ${If} $8 == check
        Call ${un}CheckListedPath
        ${Continue}
      ${EndIf}
      StrCpy $3 $2 1 -1
      ${If} $3 == "\"
        RMDir "$INSTDIR\$2"
      ${Else}
        ClearErrors
        Delete "$INSTDIR\$2"
        ${If} ${Errors}
          FileClose $1
          DetailPrint "Cannot remove $INSTDIR\$2"
          SetErrorLevel ${EXIT_FILE_ERROR}
          Abort "Cannot remove $INSTDIR\$2"
        ${EndIf}
      ${EndIf}
    ${Loop}
    FileClose $1
  FunctionEnd

  ; $2 is a path relative to $INSTDIR: no drive, no leading backslash, no ".." part.
  Function ${un}CheckListedPath
    StrCpy $4 $2 1
    StrCpy $5 0
    ${If} $4 == "\"
    ${OrIf} $4 == "/"
      StrCpy $5 1
    ${EndIf}
    StrLen $6 $2
    StrCpy $7 0
    ${DoWhile} $7 < $6
      StrCpy $4 $2 1 $7
      ${If} $4 == ":"
      ${OrIf} $4 == "/"
        StrCpy $5 1
      ${EndIf}
      StrCpy $4 $2 2 $7
      ${If} $4 == ".."
        StrCpy $5 1
      ${EndIf}
      IntOp $7 $7 + 1
    ${Loop}
    ${If} $5 == 1
      FileClose $1
      DetailPrint "The file list names a path outside $INSTDIR: $2"
      SetErrorLevel ${EXIT_BAD_FILE_LIST}
      Abort "The file list of $INSTDIR names a path outside it"
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro RemoveListedFiles ""
!insertmacro RemoveListedFiles "un."

; Stops with EXIT_NEWER_INSTALLED, before anything changes, when the installed Tarvel (by its
; uninstall entry) is newer than this one, unless the command line holds DOWNGRADE_SWITCH.
Function StopBeforeDowngrade
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 == ""
    Return
  ${EndIf}
  ; 1: the installed one is newer.
  ${VersionCompare} "$0" "${VERSION}" $1
  ${If} $1 != 1
    Return
  ${EndIf}
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "${DOWNGRADE_SWITCH}" $3
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP \
      "${PRODUCT} $0 is installed, which is newer than ${PRODUCT} ${VERSION} of this installer.$\r$\n$\r$\nNothing was changed. To replace it with the older version all the same, start this installer with ${DOWNGRADE_SWITCH}." \
      /SD IDOK
  SetErrorLevel ${EXIT_NEWER_INSTALLED}
  Quit
FunctionEnd

Function .onInit
  SetShellVarContext current
  ; NSIS keeps the folder it took from the registry with a trailing backslash, which the pages
  ; would show; $INSTDIR reads without it, and is kept so.
  StrCpy $INSTDIR $INSTDIR
  Call StopBeforeDowngrade
FunctionEnd

Function .onInstFailed
  ; An abort from a failed write leaves its own code; anything else is a file error too.
  GetErrorLevel $0
  ${If} $0 == 0
    SetErrorLevel ${EXIT_FILE_ERROR}
  ${EndIf}
FunctionEnd

Section "Tarvel" SectionMain
  SectionIn RO
  Call StopWhileRunning
  ; An installed version: first what it installed, by its own list.
  Call RemoveListedFiles
  SetOverwrite on
  !insertmacro INSTALL_FILES "$INSTDIR"

  SetOutPath "$INSTDIR"
  ClearErrors
  FileOpen $0 "$INSTDIR\${FILE_LIST}" w
  ${If} ${Errors}
    SetErrorLevel ${EXIT_FILE_ERROR}
    Abort "Cannot write $INSTDIR\${FILE_LIST}"
  ${EndIf}
  FileWriteWord $0 0xFEFF
  !insertmacro WRITE_FILE_LIST $0
  FileClose $0

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
  ; NSIS keeps the uninstaller's folder with a trailing backslash, which the pages would show;
  ; $INSTDIR reads without it, and is kept so.
  StrCpy $INSTDIR $INSTDIR
  StrCpy $RemoveUsageData 0
FunctionEnd

Function un.UsageDataPage
  !insertmacro MUI_HEADER_TEXT "Usage data" "What ${PRODUCT} recorded on this computer"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "${PRODUCT} keeps a record of the days it was used in $LOCALAPPDATA\${USAGE_DATA_FOLDER}. It stays unless you ask for it to go."
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "Also remove usage data"
  Pop $UsageDataCheckbox
  nsDialogs::Show
FunctionEnd

Function un.UsageDataPageLeave
  ${NSD_GetState} $UsageDataCheckbox $RemoveUsageData
FunctionEnd

Section "Uninstall"
  Call un.StopWhileRunning
  Call un.RemoveListedFiles
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when nothing else is left in it.
  RMDir "$INSTDIR"
  ${If} $RemoveUsageData == ${BST_CHECKED}
    Delete "$LOCALAPPDATA\${USAGE_DATA_FOLDER}\heartbeats-*"
    RMDir "$LOCALAPPDATA\${USAGE_DATA_FOLDER}"
  ${EndIf}
SectionEnd
