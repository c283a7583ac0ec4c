// Command-line arguments of the Windows host, handed to the application as UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace trovaleza::win32 {

// One UTF-16 text to UTF-8. Null, empty and invalid UTF-16 (an unpaired surrogate) give "".
std::string WideToUtf8(const wchar_t* text);

// The arguments of a command line after the program name, each converted with WideToUtf8.
// A command line the system parser rejects gives an empty list.
std::vector<std::string> SplitEntryArguments(const wchar_t* commandLine);

// SplitEntryArguments of this process's command line.
std::vector<std::string> CollectEntryArguments();

} // namespace trovaleza::win32
