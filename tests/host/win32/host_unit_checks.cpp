// Unit checks of the Windows host's pure pieces, cross-built and run under wine.
#include "console.h"
#include "engine_client.h"
#include "entry_arguments.h"
#include "native_plugins.h"
#include "win32_window.h"

#include "platform/plugin_names.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace trovaleza::win32;

namespace {

// Counts every failed check. wmain turns it into the exit code.
int failures = 0;

void Check(bool ok, const char* what, int line) {
    if (!ok) {
        ++failures;
        std::printf("FAIL line %d: %s\n", line, what);
    }
}

// Stringizes the condition and records the source line, so a failure report shows what failed and
// where.
#define CHECK(condition) Check((condition), #condition, __LINE__)

std::string Hex(const std::string& bytes) {
    std::string out;
    // Room for two hex digits and the terminator. Reading bytes as unsigned char makes 0xc3 print
    // "c3" with no sign extension.
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof(digits), "%02x", c);
        out += digits;
    }
    return out;
}

void WideToUtf8Cases() {
    struct Case {
        const wchar_t* input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, ""},
        {L"", ""},
        {L"--x", "--x"},
        {L"A\u00e7\u00e3o.crd", "A\xc3\xa7\xc3\xa3o.crd"},
        {L"\xD83D\xDE00", "\xf0\x9f\x98\x80"}, // a surrogate pair is one code point
        {L"a\xD800"
         L"b",
         ""},              // unpaired high surrogate
        {L"\xDC00", ""},   // unpaired low surrogate
        {L"ok\xD83D", ""}, // high surrogate at the end
    };
    for (const Case& c : cases) {
        const std::string actual = WideToUtf8(c.input);
        if (actual != c.expected) {
            ++failures;
            std::printf("FAIL WideToUtf8: got %s, expected %s\n", Hex(actual).c_str(),
                        Hex(c.expected).c_str());
        }
    }
}

void EntryArgumentCases() {
    // The first token, the executable path, is dropped. A quoted argument with a space stays one
    // argument.
    const auto arguments = SplitEntryArguments(L"\"C:\\Program Files\\Trovaleza\\trovaleza.exe\" "
                                               L"\"A\u00e7\u00e3o.crd\" --x \"dois nomes.crd\"");
    CHECK(
        (arguments == std::vector<std::string>{"A\xc3\xa7\xc3\xa3o.crd", "--x", "dois nomes.crd"}));
    CHECK(SplitEntryArguments(L"trovaleza.exe").empty());
    CHECK(SplitEntryArguments(nullptr).empty());
    // An argument that is not valid UTF-16 still takes its place, as an empty text.
    CHECK((SplitEntryArguments(L"trovaleza.exe a\xD800 b") == std::vector<std::string>{"", "b"}));
}

void ConsoleDecisionCases() {
    struct Case {
        bool attached, debugger, outRedirected, errRedirected;
        ConsoleStart start;
        bool rebindOutput, rebindError;
    };
    // The debugger flag matters only with no parent console. Streams are rebound only when the
    // parent console is used, and a redirected stream is left alone.
    const std::vector<Case> cases = {
        // Started from a console: both unredirected streams go to it.
        {true, false, false, false, ConsoleStart::UseParentConsole, true, true},
        // A redirected stream keeps its file or pipe, the other goes to the console.
        {true, false, true, false, ConsoleStart::UseParentConsole, false, true},
        {true, true, false, true, ConsoleStart::UseParentConsole, true, false},
        {true, false, true, true, ConsoleStart::UseParentConsole, false, false},
        // No parent console: a debugger gets a new one, a desktop start gets none.
        {false, true, false, false, ConsoleStart::OpenDebugConsole, false, false},
        {false, true, true, true, ConsoleStart::OpenDebugConsole, false, false},
        {false, false, false, false, ConsoleStart::None, false, false},
        {false, false, true, true, ConsoleStart::None, false, false},
    };
    for (const Case& c : cases) {
        const ConsolePlan plan =
            PlanConsole(c.attached, c.debugger, c.outRedirected, c.errRedirected);
        if (plan.start != c.start || plan.rebindOutput != c.rebindOutput ||
            plan.rebindError != c.rebindError) {
            ++failures;
            std::printf("FAIL PlanConsole(%d,%d,%d,%d)\n", c.attached, c.debugger, c.outRedirected,
                        c.errRedirected);
        }
    }

    // Null and invalid handles count as not redirected. A real file handle and a pipe's write end
    // count as redirected.
    CHECK(!IsRedirectedHandle(nullptr));
    CHECK(!IsRedirectedHandle(INVALID_HANDLE_VALUE));
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"trv", 0, path);
    // GetTempFileNameW has already created the file. CREATE_ALWAYS truncates it, and
    // DELETE_ON_CLOSE removes it when CloseHandle runs.
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE && IsRedirectedHandle(file));
    CloseHandle(file);
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CHECK(CreatePipe(&readEnd, &writeEnd, nullptr, 0) && IsRedirectedHandle(writeEnd));
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

void ScaleCases() {
    struct Case {
        int logical;
        unsigned dpi;
        int physical;
    };
    // The expected values show truncation: 1280 * 110 / 96 = 1466.67 gives 1466, and 10 * 120 / 96
    // = 12.5 gives 12.
    const std::vector<Case> cases = {
        {10, 96, 10},    {1280, 96, 1280},  {10, 120, 12},     {1280, 120, 1600},
        {720, 120, 900}, {10, 144, 15},     {1280, 144, 1920}, {720, 144, 1080},
        {10, 110, 11},   {1280, 110, 1466}, {720, 110, 825},
    };
    for (const Case& c : cases) {
        if (ScaleToDpi(c.logical, c.dpi) != c.physical) {
            ++failures;
            std::printf("FAIL ScaleToDpi(%d, %u) = %d\n", c.logical, c.dpi,
                        ScaleToDpi(c.logical, c.dpi));
        }
    }
}

void ProjectAndPluginCases() {
    const EngineProject project = EngineProject::FromDataFolder(L"C:\\Trovaleza\\data");
    CHECK(project.assetsPath == std::wstring(L"C:\\Trovaleza\\data\\") + kAssetFolderName);
    CHECK(project.icuDataPath == L"C:\\Trovaleza\\data\\icudtl.dat");
    CHECK(project.appLibraryPath == L"C:\\Trovaleza\\data\\app.so");

    // The host registers under exactly the names the application looks the plug-ins up by.
    const auto& table = NativePluginTable();
    // Entries are compared index by index, so the table must list the plug-ins in the same order
    // as kNativePluginNames.
    for (size_t i = 0; i < table.size(); ++i) {
        CHECK(std::string(table[i].registrarName) == trovaleza::kNativePluginNames[i]);
    }
}

// Looks the class up under the executable's module handle. The found info is copied out only when
// the caller asks for it.
bool ClassRegistered(WNDCLASSEXW* info = nullptr) {
    WNDCLASSEXW found{};
    found.cbSize = sizeof(found);
    const bool registered =
        GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kWindowClassName, &found) != FALSE;
    if (info != nullptr) {
        *info = found;
    }
    return registered;
}

void WindowClassLifetimeCases() {
    const auto dpi = [](HMONITOR) { return 120u; };
    auto first = std::make_unique<Win32Window>(dpi);
    auto second = std::make_unique<Win32Window>(dpi);
    // The class is not registered by constructing a window object, only by the first Create.
    CHECK(!ClassRegistered());
    CHECK(first->Create(L"trovaleza-unit", Point{10, 10}, Size{1280, 720}));
    CHECK(second->Create(L"trovaleza-unit", Point{10, 10}, Size{640, 480}));

    WNDCLASSEXW info{};
    CHECK(ClassRegistered(&info));
    CHECK(info.style == (CS_HREDRAW | CS_VREDRAW));
    CHECK(info.hbrBackground == nullptr && info.lpszMenuName == nullptr);
    CHECK(info.hIcon != nullptr && info.hCursor == LoadCursorW(nullptr, IDC_ARROW));

    // Hidden, the overlapped-window style, scaled from logical pixels by the monitor's DPI.
    const HWND window = first->Handle();
    CHECK(window != nullptr && !IsWindowVisible(window));
    // WS_CLIPSIBLINGS is masked off so its presence on a top-level window does not fail the style
    // check.
    CHECK((GetWindowLongW(window, GWL_STYLE) & ~WS_CLIPSIBLINGS) == WS_OVERLAPPEDWINDOW);
    RECT r{};
    GetWindowRect(window, &r);
    // At 120 DPI, 10 becomes 12, 1280 becomes 1600 and 720 becomes 900. Position is scaled as well
    // as size.
    CHECK(r.left == 12 && r.top == 12 && r.right - r.left == 1600 && r.bottom - r.top == 900);

    // The class stays while any window object lives, and goes with the last.
    first.reset();
    CHECK(!IsWindow(window));
    CHECK(ClassRegistered());
    second.reset();
    CHECK(!ClassRegistered());
}

} // namespace

// Runs every group even after failures, then exits 1 if any check failed.
int wmain() {
    WideToUtf8Cases();
    EntryArgumentCases();
    ConsoleDecisionCases();
    ScaleCases();
    ProjectAndPluginCases();
    WindowClassLifetimeCases();
    std::printf("%s: %d failure(s)\n", failures == 0 ? "PASS" : "FAIL", failures);
    return failures == 0 ? 0 : 1;
}
