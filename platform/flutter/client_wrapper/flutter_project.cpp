/*
 * Derives the three asset paths from one folder by appending names, without touching the disk.
 */
#include "platform/flutter/client_wrapper/flutter_project.h"

namespace flutter {

EngineProject::EngineProject(const std::wstring& path)
    : assets_path_(path + L"\\flutter_assets"),
      icu_data_path_(path + L"\\icudtl.dat"),
      aot_library_path_(path + L"\\app.so") {}

}  // namespace flutter
