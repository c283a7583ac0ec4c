// Test double of the application library (data\app.so): records the entry arguments it gets.
#include "standin_log.h"
#include "trovaleza_engine.h"

#include <string>
#include <vector>

extern "C" __declspec(dllexport) void trovaleza_app_entry(int argc, const char* const* argv,
                                                          void* plugin_registry, void* view) {
    std::vector<std::string> hex;
    for (int i = 0; i < argc; ++i) {
        hex.push_back(trovaleza::win32::standin::HexOf(argv[i]));
    }
    trovaleza::win32::standin::Line("app_entry")
        .Texts("arguments_hex", hex)
        .Flag("registry", plugin_registry != nullptr)
        .Flag("view", view != nullptr)
        .Write();
}

// The engine finds the entry by this type.
static_assert(sizeof(TrovalezaAppEntryFn) == sizeof(&trovaleza_app_entry));
