/*
 * Converts UTF-16 texts, and the process's command line as split by CommandLineToArgvW, into UTF-8
 * strings for the application.
 */
#include "entry_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace trovaleza::win32 {

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    const size_t length = std::wcslen(text);
    // WideCharToMultiByte takes an int length, hence the INT_MAX limit; passing the length rather
    // than -1 keeps the terminating null out of the result.
    if (length == 0 || length > static_cast<size_t>(INT_MAX)) {
        return {};
    }
    const int wideLength = static_cast<int>(length);
    // Strict conversion: an unpaired surrogate is an error, never a replacement character.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, nullptr,
                                         0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(size), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength,
                                            utf8.data(), size, nullptr, nullptr);
    if (written != size) {
        return {};
    }
    return utf8;
}

std::vector<std::string> SplitEntryArguments(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    if (commandLine == nullptr) {
        return arguments;
    }
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) {
        return arguments;
    }
    // The first entry is the program name, which the application never sees.
    for (int i = 1; i < count; ++i) {
        // An argument that fails to convert becomes an empty string but keeps its position.
        arguments.push_back(WideToUtf8(argv[i]));
    }
    // The array from CommandLineToArgvW must be released with LocalFree.
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> CollectEntryArguments() {
    return SplitEntryArguments(GetCommandLineW());
}

} // namespace trovaleza::win32
