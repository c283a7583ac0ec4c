// Libraries of the Windows host, always loaded by full path from the program's own folder.
#pragma once

#include <windows.h>

#include <string>

namespace trovaleza::win32 {

// The folder holding the running executable, without a trailing separator.
std::wstring ExecutableFolder();

// A library loaded by full path and freed with the object.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    // Loads folder\name. On failure the object is empty and error names the library.
    LoadedLibrary(const std::wstring& folder, const std::wstring& name, std::wstring& error);
    ~LoadedLibrary();

    LoadedLibrary(LoadedLibrary&& other) noexcept;
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    explicit operator bool() const { return module_ != nullptr; }
    const std::wstring& Path() const { return path_; }

    // The exported function of that name, or null.
    void* Symbol(const char* name) const;

    template <typename Fn> bool Resolve(const char* name, Fn& function, std::wstring& error) const {
        function = reinterpret_cast<Fn>(Symbol(name));
        if (function == nullptr) {
            error = path_ + L": missing export " + std::wstring(name, name + strlen(name));
            return false;
        }
        return true;
    }

private:
    HMODULE module_ = nullptr;
    std::wstring path_;
};

// Writes one line to the standard error stream, UTF-8 encoded.
void ReportError(const std::wstring& message);

} // namespace trovaleza::win32
