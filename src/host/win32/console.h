// Where the host's standard output and error go.
#pragma once

#include <windows.h>

namespace trovaleza::win32 {

enum class ConsoleStart {
    // No console: output is lost unless the streams were redirected.
    None,
    // Attached to the parent's console: unredirected streams are bound to it.
    UseParentConsole,
    // Under a debugger without a parent console: a new console is opened.
    OpenDebugConsole,
};

struct ConsolePlan {
    ConsoleStart start = ConsoleStart::None;
    // With the parent's console: which standard streams are rebound to it.
    bool rebindOutput = false;
    bool rebindError = false;
};

// The decision alone, from what the start found: whether attaching to the parent's console
// worked, whether a debugger is present, and which streams the starter redirected.
ConsolePlan PlanConsole(bool attachedToParent, bool debuggerPresent, bool outputRedirected,
                        bool errorRedirected);

// A stream whose handle is a file, pipe or character device was redirected by the starter and
// keeps its target; anything else (no handle, an unknown kind) is rebound to the console.
bool IsRedirectedHandle(HANDLE handle);

// Attaches to the parent's console or, under a debugger, opens one. Returns whether the
// standard streams were rebound, so that the engine's streams must be resynchronised.
bool SetUpConsole();

// Opens a console and sends standard output and error to it. Returns false when no console
// could be opened.
bool OpenDebugConsole();

} // namespace trovaleza::win32
