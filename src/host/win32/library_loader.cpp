/*
 * Finds the executable's folder, loads a library from a given folder, looks up its exported
 * functions, and reports errors as UTF-8 on standard error.
 */
#include "library_loader.h"

#include "entry_arguments.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace trovaleza::win32 {

std::wstring ExecutableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call repeats. A path ending in \app\host.exe gives the folder ending in \app, with
        // no trailing separator.
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const size_t separator = path.find_last_of(L"\\/");
            return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

LoadedLibrary::LoadedLibrary(const std::wstring& folder, const std::wstring& name,
                             std::wstring& error)
    : path_(folder + L"\\" + name) {
    // The library's own dependencies come from its folder and the system, never the current
    // folder, which a file association may have set anywhere.
    module_ = LoadLibraryExW(path_.c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module_ == nullptr) {
        // The message carries the system error number from GetLastError, read right after the
        // failed load.
        error = L"Failed to load " + path_ + L" (error " + std::to_wstring(GetLastError()) + L")";
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

LoadedLibrary::LoadedLibrary(LoadedLibrary&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)), path_(std::move(other.path_)) {}

LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept {
    if (this != &other) {
        // The module held before is freed first, since this object owns only one.
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
        module_ = std::exchange(other.module_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

void* LoadedLibrary::Symbol(const char* name) const {
    if (module_ == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
}

void ReportError(const std::wstring& message) {
    // A message that is not valid UTF-16 prints as an empty line.
    std::fprintf(stderr, "%s\n", WideToUtf8(message.c_str()).c_str());
    std::fflush(stderr);
}

} // namespace trovaleza::win32
