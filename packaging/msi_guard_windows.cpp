// The custom action of the per-machine MSI (make_msi.py puts tarvel_msi_guard.dll into the
// package's Binary table): it stops an install, upgrade, repair or uninstall before anything is
// changed while a Tarvel.exe runs from the folder the package would change, as the per-user
// installer does. Windows Installer would otherwise replace or remove the program's files only
// at the next restart, and Wine's leaves them behind an uninstall that reports success.

// windows.h first: the Windows Installer headers need its types.
#include "base/windows_support.h"
// (after it)
#include <msi.h>
#include <msiquery.h>

#include <string>

namespace {

// Owns one Windows Installer handle (a record) and closes it when destroyed.
class ScopedMsiHandle {
 public:
  explicit ScopedMsiHandle(MSIHANDLE handle) : handle_(handle) {}
  ~ScopedMsiHandle() {
    if (handle_ != 0) MsiCloseHandle(handle_);
  }
  ScopedMsiHandle(const ScopedMsiHandle&) = delete;
  ScopedMsiHandle& operator=(const ScopedMsiHandle&) = delete;

  MSIHANDLE get() const { return handle_; }

 private:
  MSIHANDLE handle_;
};

// The text of `pattern` with Windows Installer's formatting applied ([#FileKey] is where that
// file is or goes); empty when it cannot be formatted.
std::wstring Format(MSIHANDLE install, const wchar_t* pattern) {
  const ScopedMsiHandle record(MsiCreateRecord(0));
  if (record.get() == 0 || MsiRecordSetStringW(record.get(), 0, pattern) != ERROR_SUCCESS) {
    return {};
  }
  DWORD size = 0;
  wchar_t probe[1] = L"";
  const UINT status = MsiFormatRecordW(install, record.get(), probe, &size);
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return {};
  std::wstring text(size + 1, L'\0');
  size = static_cast<DWORD>(text.size());
  if (MsiFormatRecordW(install, record.get(), text.data(), &size) != ERROR_SUCCESS) return {};
  text.resize(size);
  return text;
}

}  // namespace

// Immediate, after CostFinalize: ERROR_INSTALL_FAILURE (msiexec exits with 1603) and a message
// while the program file cannot be opened for writing because it is running.
extern "C" __declspec(dllexport) UINT __stdcall RefuseWhileTarvelRuns(MSIHANDLE install) {
  const std::wstring program = Format(install, L"[#TarvelExe]");
  if (program.empty()) return ERROR_SUCCESS;
  const base::ScopedHandle file(CreateFileW(program.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.IsValid() || GetLastError() != ERROR_SHARING_VIOLATION) return ERROR_SUCCESS;
  const ScopedMsiHandle record(MsiCreateRecord(1));
  if (record.get() != 0) {
    MsiRecordSetStringW(record.get(), 0,
                        L"Tarvel is running from [1]. Close it, then try again; nothing was "
                        L"changed.");
    MsiRecordSetStringW(record.get(), 1, program.c_str());
    MsiProcessMessage(install,
                      static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONWARNING),
                      record.get());
  }
  return ERROR_INSTALL_FAILURE;
}
