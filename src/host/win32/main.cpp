// The trovaleza program: the main window, the UI engine with the application library, the
// native plug-ins and the message loop.
#include "console.h"
#include "engine_client.h"
#include "entry_arguments.h"
#include "host_window.h"
#include "library_loader.h"
#include "native_plugins.h"

#include <objbase.h>
#include <windows.h>

using namespace trovaleza::win32;

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    const bool streamsRebound = SetUpConsole();

    // Everything beside the executable, never from the current folder: a file association
    // starts the program anywhere.
    const std::wstring folder = ExecutableFolder();
    if (folder.empty()) {
        ReportError(L"Failed to find the program's folder.");
        return 1;
    }
    std::wstring error;
    const std::unique_ptr<EngineLibrary> engine = EngineLibrary::Load(folder, error);
    if (!engine) {
        ReportError(error);
        return 1;
    }
    if (streamsRebound) {
        engine->ResyncOutputStreams();
    }
    const std::unique_ptr<NativePluginLibraries> plugins =
        NativePluginLibraries::Load(folder, error);
    if (!plugins) {
        ReportError(error);
        return 1;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::FromDataFolder(folder + L"\\data");
    project.entryArguments = CollectEntryArguments();

    int exitCode = 0;
    {
        HostWindow window(*engine, *plugins, std::move(project));
        if (window.Create(L"trovaleza", Point{10, 10}, Size{1280, 720})) {
            window.SetQuitWhenClosed(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else {
            exitCode = 1;
        }
    }
    CoUninitialize();
    return exitCode;
}
