/*
 * The UI engine's embedding interface: what a host program calls to run the app library in a
 * window of its own. Plain C, opaque handles, UTF-8 texts. The Linux host reaches it over Qt;
 * the Windows host is built against the same declarations.
 */
#ifndef TROVALEZA_ENGINE_H
#define TROVALEZA_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifndef TROVALEZA_ENGINE_API
#define TROVALEZA_ENGINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Handles. */
typedef struct TrovalezaEngine_* TrovalezaEngineRef;
typedef struct TrovalezaViewController_* TrovalezaViewControllerRef;
typedef struct TrovalezaView_* TrovalezaViewRef;
typedef struct TrovalezaPluginRegistrar_* TrovalezaPluginRegistrarRef;
typedef struct TrovalezaMessenger_* TrovalezaMessengerRef;
typedef struct TrovalezaMessageResponse_* TrovalezaMessageResponseRef;

/* What the engine loads. Relative paths are taken from the executable's folder. */
typedef struct {
    /* sizeof(TrovalezaEngineProject), so later fields can be added. */
    size_t struct_size;
    /* The app's asset folder, e.g. "data/app_assets". */
    const char* assets_path;
    /* Text-shaping data the engine may need; may be NULL where the engine has none. */
    const char* icu_data_path;
    /* The app library, e.g. "data/app.so". */
    const char* app_library_path;
    /* The app's entry arguments (the program name excluded), UTF-8. */
    int entry_argc;
    const char* const* entry_argv;
    /* Symbol of the entry point; NULL means TROVALEZA_APP_ENTRY_SYMBOL. */
    const char* entry_point;
} TrovalezaEngineProject;

/* 1. An engine for `project`, or NULL. The project's texts are copied. */
TROVALEZA_ENGINE_API TrovalezaEngineRef
trovaleza_engine_create(const TrovalezaEngineProject* project);
/* 12. Destroys an engine that was never handed to a view controller. */
TROVALEZA_ENGINE_API bool trovaleza_engine_destroy(TrovalezaEngineRef engine);

/* 2. The engine's messenger, owned by the engine. */
TROVALEZA_ENGINE_API TrovalezaMessengerRef
trovaleza_engine_get_messenger(TrovalezaEngineRef engine);

/* 3. A view controller with a view of `width` x `height` physical pixels. Creating it starts the
 * engine (the app library is loaded and its entry point runs from the event loop); the controller
 * takes over the engine, which it destroys with itself. NULL on failure: the engine is destroyed
 * and "Failed to create view controller." is written to the standard error stream. */
TROVALEZA_ENGINE_API TrovalezaViewControllerRef
trovaleza_view_controller_create(int width, int height, TrovalezaEngineRef engine);
/* 12. Destroys the controller, its view and its engine. */
TROVALEZA_ENGINE_API void trovaleza_view_controller_destroy(TrovalezaViewControllerRef controller);
TROVALEZA_ENGINE_API TrovalezaEngineRef
trovaleza_view_controller_get_engine(TrovalezaViewControllerRef controller);

/* 4. The controller's view, and the view's native window: a QWidget* over Qt, an HWND on
 * Windows. */
TROVALEZA_ENGINE_API TrovalezaViewRef
trovaleza_view_controller_get_view(TrovalezaViewControllerRef controller);
TROVALEZA_ENGINE_API void* trovaleza_view_get_native_window(TrovalezaViewRef view);

/* 7. Asks for a new frame, so that a next-frame callback set before always gets one. */
TROVALEZA_ENGINE_API void
trovaleza_view_controller_force_redraw(TrovalezaViewControllerRef controller);

/* 8. Offers a top-level window message (Windows) to the controller. True when it handled the
 * message; *result then holds the answer. */
TROVALEZA_ENGINE_API bool
trovaleza_view_controller_offer_window_message(TrovalezaViewControllerRef controller, void* window,
                                               unsigned int message, uintptr_t wparam,
                                               intptr_t lparam, intptr_t* result);

/* 5. The registrar a plug-in registers itself with, by the plug-in's name; owned by the engine. */
TROVALEZA_ENGINE_API TrovalezaPluginRegistrarRef
trovaleza_engine_get_registrar(TrovalezaEngineRef engine, const char* plugin_name);
TROVALEZA_ENGINE_API const char*
trovaleza_registrar_get_name(TrovalezaPluginRegistrarRef registrar);
/* The plug-in registry the app receives: a trovaleza::PluginRegistry* on Linux. */
TROVALEZA_ENGINE_API void* trovaleza_registrar_get_registry(TrovalezaPluginRegistrarRef registrar);
/* The engine's view, NULL before a view controller exists. */
TROVALEZA_ENGINE_API TrovalezaViewRef
trovaleza_registrar_get_view(TrovalezaPluginRegistrarRef registrar);
TROVALEZA_ENGINE_API TrovalezaMessengerRef
trovaleza_registrar_get_messenger(TrovalezaPluginRegistrarRef registrar);

/* 6. Called once, on the UI thread, after the next frame has been drawn. */
typedef void (*TrovalezaNextFrameCallback)(void* user_data);
TROVALEZA_ENGINE_API void
trovaleza_engine_set_next_frame_callback(TrovalezaEngineRef engine,
                                         TrovalezaNextFrameCallback callback, void* user_data);

/* 9. Reloads the system's fonts after the system reported a change. */
TROVALEZA_ENGINE_API void trovaleza_engine_reload_system_fonts(TrovalezaEngineRef engine);

/* 10. The DPI of a monitor (an HMONITOR on Windows; NULL means the primary display). */
TROVALEZA_ENGINE_API unsigned int trovaleza_monitor_get_dpi(void* monitor);

/* 11. Resynchronises the engine's output with the process's standard streams after they were
 * reopened. */
TROVALEZA_ENGINE_API void trovaleza_engine_resync_output_streams(void);

/* 13. Messages on named channels between the app and native code. */
typedef struct {
    size_t struct_size;
    const char* channel;
    const uint8_t* message;
    size_t message_size;
    /* Answer with trovaleza_messenger_send_response, exactly once. */
    TrovalezaMessageResponseRef response;
} TrovalezaMessage;

typedef void (*TrovalezaMessageCallback)(TrovalezaMessengerRef messenger,
                                         const TrovalezaMessage* message, void* user_data);
typedef void (*TrovalezaReplyCallback)(const uint8_t* reply, size_t reply_size, void* user_data);

TROVALEZA_ENGINE_API bool trovaleza_messenger_send(TrovalezaMessengerRef messenger,
                                                   const char* channel, const uint8_t* message,
                                                   size_t message_size);
TROVALEZA_ENGINE_API bool
trovaleza_messenger_send_with_reply(TrovalezaMessengerRef messenger, const char* channel,
                                    const uint8_t* message, size_t message_size,
                                    TrovalezaReplyCallback reply, void* user_data);
TROVALEZA_ENGINE_API void trovaleza_messenger_send_response(TrovalezaMessengerRef messenger,
                                                            TrovalezaMessageResponseRef response,
                                                            const uint8_t* data, size_t data_size);
/* A NULL callback removes the channel's receiver. */
TROVALEZA_ENGINE_API void trovaleza_messenger_set_callback(TrovalezaMessengerRef messenger,
                                                           const char* channel,
                                                           TrovalezaMessageCallback callback,
                                                           void* user_data);
TROVALEZA_ENGINE_API void trovaleza_messenger_lock(TrovalezaMessengerRef messenger);
TROVALEZA_ENGINE_API void trovaleza_messenger_unlock(TrovalezaMessengerRef messenger);
TROVALEZA_ENGINE_API TrovalezaMessengerRef
trovaleza_messenger_add_ref(TrovalezaMessengerRef messenger);
TROVALEZA_ENGINE_API void trovaleza_messenger_release(TrovalezaMessengerRef messenger);
/* False once the engine that owned the messenger is gone. */
TROVALEZA_ENGINE_API bool trovaleza_messenger_is_available(TrovalezaMessengerRef messenger);

/* The app library's entry point, exported under TROVALEZA_APP_ENTRY_SYMBOL. `plugin_registry`
 * is the host's registry (a trovaleza::PluginRegistry* on Linux); `view` is the engine's view
 * the app fills (a QWidget* on Linux). It starts the app's start-up and returns at once; the
 * start-up goes on in the event loop, and the engine sees the content when the app adds its root
 * widget to the view. */
typedef void (*TrovalezaAppEntryFn)(int argc, const char* const* argv, void* plugin_registry,
                                    void* view);
#define TROVALEZA_APP_ENTRY_SYMBOL "trovaleza_app_entry"

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TROVALEZA_ENGINE_H */
