#include "console.h"

#include <cstdio>
#include <io.h>
#include <iostream>

namespace trovaleza::win32 {

namespace {

// Reopens a standard stream on the console output; when that fails, falls back to a copy of
// the standard output's descriptor.
void ReopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0 || reopened == nullptr) {
        _dup2(_fileno(stdout), descriptor);
    }
}

// The C++ streams buffer on top of the C streams; after a reopen they start clean.
void ResyncStandardStreams() {
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

} // namespace

ConsolePlan PlanConsole(bool attachedToParent, bool debuggerPresent, bool outputRedirected,
                        bool errorRedirected) {
    if (attachedToParent) {
        return {ConsoleStart::UseParentConsole, !outputRedirected, !errorRedirected};
    }
    if (debuggerPresent) {
        return {ConsoleStart::OpenDebugConsole, false, false};
    }
    return {};
}

bool IsRedirectedHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR:
        return true;
    default:
        return false;
    }
}

bool OpenDebugConsole() {
    if (!AllocConsole()) {
        return false;
    }
    ReopenOnConsole(stdout, 1);
    ReopenOnConsole(stderr, 2);
    ResyncStandardStreams();
    return true;
}

bool SetUpConsole() {
    // Read before attaching: attaching may hand out console handles for unset streams.
    const bool outRedirected = IsRedirectedHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errRedirected = IsRedirectedHandle(GetStdHandle(STD_ERROR_HANDLE));
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
    const ConsolePlan plan =
        PlanConsole(attached, IsDebuggerPresent() != FALSE, outRedirected, errRedirected);
    switch (plan.start) {
    case ConsoleStart::UseParentConsole:
        // A GUI program's runtime does not bind its streams to a console it attaches to later.
        if (plan.rebindOutput) {
            ReopenOnConsole(stdout, 1);
        }
        if (plan.rebindError) {
            ReopenOnConsole(stderr, 2);
        }
        if (plan.rebindOutput || plan.rebindError) {
            ResyncStandardStreams();
            return true;
        }
        return false;
    case ConsoleStart::OpenDebugConsole:
        return OpenDebugConsole();
    case ConsoleStart::None:
        break;
    }
    return false;
}

} // namespace trovaleza::win32
