#pragma once

#include <QString>

#include <filesystem>

namespace trovaleza::files {

// The one conversion between Qt's paths and std::filesystem's: UTF-16 on Windows, the bytes Qt
// itself would pass to the system elsewhere (QFile::encodeName), so both name the same file.
std::filesystem::path toFsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

} // namespace trovaleza::files
